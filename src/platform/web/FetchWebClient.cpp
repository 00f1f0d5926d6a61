/*
 * Sends web requests through the browser and hands their results back through shared response
 * objects. send() encodes the form, starts the transfer and files the response under the
 * transfer's id; nothing is filled in at that point. poll() then asks the page about each filed
 * transfer, copies a finished one into its response and drops it from the map. A caller therefore
 * sees no result unless poll() keeps being called.
 */
#include "platform/web/FetchWebClient.h"

#include <cstdlib>
#include <string>

// In library_zephyra.js.
extern "C" {
// Starts a transfer; its id (> 0).
int zf_send(int post, const char* url, const char* form, int timeoutMs, int maxBytes);
// 1 once the transfer `id` is over: its status, body (malloc'ed, *length bytes) and error text
// (malloc'ed, empty on success) are handed over and the browser forgets it.
int zf_take(int id, int* ok, int* status, char** body, int* length, char** error);
}

namespace web {

namespace {

// Works on bytes, so UTF-8 text becomes one escape per byte and a space becomes %20, not a plus
// sign. The unsigned loop variable matters: byte 0xE9 gives hex[14] and hex[9], "%E9", where a
// negative char would index outside the table.
std::string urlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<engine::WebResponse> FetchWebClient::send(engine::WebRequest request) {
    auto response = std::make_shared<engine::WebResponse>();
    std::string form;
    // Keys and values are encoded separately, so an "&" or "=" inside one can't split a pair: {a:
    // "1", b: "x y"} gives "a=1&b=x%20y".
    for (const auto& [k, v] : request.form)
        form += (form.empty() ? "" : "&") + urlEncode(k) + "=" + urlEncode(v);
    // Both strings die when this method returns, so zf_send must be done with their pointers by
    // then.
    int id = zf_send(request.method == engine::WebRequest::Method::Post, request.url.c_str(),
                     form.c_str(), static_cast<int>(request.timeoutMs),
                     static_cast<int>(request.maxBytes));
    // The map's own reference keeps the response alive until poll() fills it, even if the caller
    // has dropped its pointer.
    inFlight_[id] = response;
    return response;
}

void FetchWebClient::poll() {
    // The iterator advances either here by hand, for a transfer still running, or through erase(),
    // which returns the next entry.
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        int ok = 0, status = 0, length = 0;
        char* body = nullptr;
        char* error = nullptr;
        if (!zf_take(it->first, &ok, &status, &body, &length, &error)) {
            ++it;
            continue;
        }
        engine::WebResponse& r = *it->second;
        r.ok = ok != 0;
        r.status = status;
        // Copied by length, so zero bytes inside the body survive; the error is read as a
        // terminated string.
        if (body) r.body.assign(body, static_cast<std::size_t>(length));
        if (error) r.error = error;
        std::free(body);
        std::free(error);
        // Set after the other fields, so whoever finds done true finds the whole result.
        r.done = true;
        it = inFlight_.erase(it);
    }
}

}  // namespace web
