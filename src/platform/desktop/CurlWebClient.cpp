/*
 * Turns each request into a libcurl easy handle attached to one multi handle, and gives the caller
 * a shared response that is filled in later. send() configures the handle and stores its Transfer.
 * poll() drives the handles, libcurl calls collect() for each piece of body meanwhile, and
 * finished transfers go to finish(), which settles status, error and body. A transfer that cannot
 * start is reported through a response that is already done when send() returns.
 */
#include "platform/desktop/CurlWebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

namespace desktop {

// libcurl holds raw pointers to this struct, its postFields and its errorText while a transfer
// runs, so it lives behind a unique_ptr: when transfers_ grows or shrinks, the object itself stays
// put.
struct CurlWebClient::Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<engine::WebResponse> response;
    std::string postFields;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

// With maxBytes 100 and 90 bytes held, a chunk of 16 would make 106, so none of it is kept.
// Returning 0 instead of 16 makes libcurl fail the transfer, and tooLarge lets finish() tell this
// from other write errors.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<CurlWebClient::Transfer*>(user);
    const std::size_t bytes = size * n;
    if (t->response->body.size() + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer: the body would pass its bound
    }
    t->response->body.append(data, bytes);
    return bytes;
}

// The fields a = "x y" and b = "1&2" become a=x%20y&b=1%262. Even an empty pair adds "=", so out
// is empty only before the first pair.
std::string formEncode(CURL* easy, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        char* ek = curl_easy_escape(easy, k.data(), static_cast<int>(k.size()));
        char* ev = curl_easy_escape(easy, v.data(), static_cast<int>(v.size()));
        if (!out.empty()) out += '&';
        out += std::string(ek ? ek : "") + "=" + (ev ? ev : "");
        curl_free(ek);
        curl_free(ev);
    }
    return out;
}

}  // namespace

CurlWebClient::CurlWebClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

CurlWebClient::~CurlWebClient() {
    for (auto& t : transfers_) {
        // An easy handle must leave the multi handle before it is cleaned up, and the multi handle
        // goes after them all.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
    }
    transfers_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

std::shared_ptr<engine::WebResponse> CurlWebClient::send(engine::WebRequest rq) {
    auto response = std::make_shared<engine::WebResponse>();
    auto t = std::make_unique<Transfer>();
    t->response = response;
    t->maxBytes = rq.maxBytes;
    t->easy = curl_easy_init();
    CURLM* multi = static_cast<CURLM*>(multi_);
    if (!t->easy || !multi) {
        response->done = true;
        response->error = "the web client could not start a transfer";
        if (t->easy) curl_easy_cleanup(t->easy);
        return response;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // libcurl reads a timeout of 0 as no limit, hence the floor of 1 ms. Connecting gets at most
    // 10 seconds of the total: a 30000 ms request has 10000 ms to connect.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, rq.timeoutMs));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::clamp(rq.timeoutMs, 1L, 10000L));
    // Stops a body whose declared length is too large before it is received; collect() bounds
    // those that declare none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rq.maxBytes));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Zephyra");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (rq.method == engine::WebRequest::Method::Post) {
        t->postFields = formEncode(e, rq.form);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postFields.size()));
        // libcurl does not copy these bytes, so they are kept in the Transfer until it ends.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postFields.c_str());
    }
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        response->done = true;
        response->error = "the web client could not queue the transfer";
        curl_easy_cleanup(e);
        return response;
    }
    transfers_.push_back(std::move(t));
    return response;
}

// The size check comes first because a stop by collect() also arrives as a curl error. A complete
// 404 answer has no curl error but still fails on its status, and its body is dropped.
void CurlWebClient::finish(Transfer& t, int code) {
    engine::WebResponse& r = *t.response;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(static_cast<CURLcode>(code));
    } else if (status < 200 || status > 299) {
        r.error = "the server answered " + std::to_string(status);
    }
    r.ok = r.error.empty();
    if (!r.ok) r.body.clear();  // half an answer is no answer
    r.done = true;
}

void CurlWebClient::waitForActivity(int ms) {
    if (!transfers_.empty()) curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
}

void CurlWebClient::poll() {
    if (transfers_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);  // never waits: only what the sockets hold now
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        // The message may not be read once its handle is removed from the multi handle, so both
        // values are copied out first.
        CURL* e = m->easy_handle;
        const int code = m->data.result;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [e](const auto& t) { return t->easy == e; });
        curl_multi_remove_handle(multi, e);
        if (it != transfers_.end()) {
            // finish() still asks the easy handle for the status, so the handle is cleaned up only
            // afterwards.
            finish(**it, code);
            curl_easy_cleanup(e);
            transfers_.erase(it);
        }
    }
}

}  // namespace desktop
