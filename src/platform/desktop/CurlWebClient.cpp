/*
 * Sends web requests through libcurl without making the caller wait. send() sets up a Transfer,
 * queues it and returns a response that is still empty; poll() must then be called again and again
 * to move the data, and it fills in the response and marks it done. collect() gathers the body as
 * it arrives, followRedirect() decides whether a finished transfer goes round again, and finish()
 * settles the result. All transfers share one multi handle, made by the first send() that finds
 * the library, and transfers_ owns each from queueing to its end.
 */
#include "platform/desktop/CurlWebClient.h"

// The calls go through pointers looked up at run time; curl's checking macros would rename them.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>

namespace desktop {

// Everything one request needs while libcurl works on it. libcurl keeps bare pointers to this
// object, its form text and its error buffer, so it is held by unique_ptr: transfers_ may grow or
// shrink, but the object must not move or die before its easy handle is cleaned up.
struct CurlWebClient::Transfer {
    CURL* easy = nullptr;
    // Shared with the caller, so the answer outlives the transfer, which is erased as soon as it
    // ends.
    std::shared_ptr<engine::WebResponse> response;
    std::string postFields;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    bool get = false;
    int redirects = 0;
    std::string scheme, host;  // where the request was first sent
    long port = 0;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

// libcurl (and the TLS, compression and name libraries it brings) is opened when the first
// request is sent, not at start: a first frame sends none.
#define ZEPHYRA_CURL_FUNCTIONS(X)                                                               \
    X(curl_global_init)                                                                         \
    X(curl_global_cleanup)                                                                      \
    X(curl_easy_init)                                                                           \
    X(curl_easy_cleanup)                                                                        \
    X(curl_easy_setopt)                                                                         \
    X(curl_easy_getinfo)                                                                        \
    X(curl_easy_escape)                                                                         \
    X(curl_easy_strerror)                                                                       \
    X(curl_free)                                                                                \
    X(curl_multi_init)                                                                          \
    X(curl_multi_cleanup)                                                                       \
    X(curl_multi_add_handle)                                                                    \
    X(curl_multi_remove_handle)                                                                 \
    X(curl_multi_perform)                                                                       \
    X(curl_multi_poll)                                                                          \
    X(curl_multi_info_read)                                                                     \
    X(curl_url)                                                                                 \
    X(curl_url_set)                                                                             \
    X(curl_url_get)                                                                             \
    X(curl_url_cleanup)

struct Curl {
// The leading :: picks curl's own declaration for the type, since the member of the same name
// would otherwise hide it.
#define ZEPHYRA_CURL_POINTER(name) decltype(&::name) name = nullptr;
    ZEPHYRA_CURL_FUNCTIONS(ZEPHYRA_CURL_POINTER)
#undef ZEPHYRA_CURL_POINTER
};

// The loaded functions, or null with the reason; the same answer for the whole run.
const Curl* loadCurl(std::string* error) {
    static std::once_flag once;
    static Curl api;
    static const Curl* loaded = nullptr;
    static std::string why;
    // Runs once, so a failure is remembered too: later requests get the same reason without
    // another search for the library.
    std::call_once(once, [] {
        // RTLD_NOW resolves the library's own needs here, so a broken installation fails with a
        // reason instead of at some later call.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why = std::string("the web needs libcurl.so.4: ") + (e ? e : "not found");
            return;
        }
// Stops at the first function that is missing. loaded is set only after the whole list, so callers
// never see a half-filled table.
#define ZEPHYRA_CURL_LOOKUP(name)                                                               \
        api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                      \
        if (!api.name) {                                                                        \
            why = "the web needs libcurl's " #name ", which the library lacks";                 \
            return;                                                                             \
        }
        ZEPHYRA_CURL_FUNCTIONS(ZEPHYRA_CURL_LOOKUP)
#undef ZEPHYRA_CURL_LOOKUP
        loaded = &api;
    });
    if (!loaded && error) *error = why;
    return loaded;
}

// libcurl's write callback, called for each piece of the body. With a bound of 1000 and 900 bytes
// held, a piece of 100 is kept and one of 200 is refused whole.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<CurlWebClient::Transfer*>(user);
    const std::size_t bytes = size * n;
    if (t->response->body.size() + bytes > t->maxBytes) {
        // Noted because returning 0 makes libcurl report a mere write error; finish() looks at
        // this flag first and names the real cause.
        t->tooLarge = true;
        return 0;  // ends the transfer: the body would pass its bound
    }
    t->response->body.append(data, bytes);
    return bytes;
}

// Joins the fields as a form body: the pair "a b" and "1&2" becomes a%20b=1%262. Escaping is what
// keeps a & or = inside a value from being read as a separator.
std::string formEncode(const Curl& cu, CURL* easy,
                       const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        // A length of 0 makes curl measure the text itself, which still gives an empty result
        // because data() ends in a zero.
        char* ek = cu.curl_easy_escape(easy, k.data(), static_cast<int>(k.size()));
        char* ev = cu.curl_easy_escape(easy, v.data(), static_cast<int>(v.size()));
        if (!out.empty()) out += '&';
        out += std::string(ek ? ek : "") + "=" + (ev ? ev : "");
        cu.curl_free(ek);
        cu.curl_free(ev);
    }
    return out;
}

// An address's scheme, host (lower case) and port (the scheme's own when none is written).
bool addressParts(const Curl& cu, const std::string& url, std::string* scheme, std::string* host,
                  long* port) {
    CURLU* u = cu.curl_url();
    if (!u) return false;
    bool ok = cu.curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char *sc = nullptr, *ho = nullptr, *po = nullptr;
    // Each step runs only if the one before succeeded, and the caller's variables are written only
    // when all three parts were found.
    ok = ok && cu.curl_url_get(u, CURLUPART_SCHEME, &sc, 0) == CURLUE_OK &&
         cu.curl_url_get(u, CURLUPART_HOST, &ho, 0) == CURLUE_OK &&
         cu.curl_url_get(u, CURLUPART_PORT, &po, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok) {
        *scheme = sc;
        *host = ho;
        // Host names do not depend on case, so both sides are lowered before followRedirect()
        // compares them.
        std::transform(host->begin(), host->end(), host->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        *port = std::strtol(po, nullptr, 10);
    }
    // Reached on failure as well: parts that were never fetched are still null, which curl_free
    // accepts.
    cu.curl_free(sc);
    cu.curl_free(ho);
    cu.curl_free(po);
    cu.curl_url_cleanup(u);
    return ok;
}

}  // namespace

CurlWebClient::CurlWebClient() = default;

// Does its work once per client. api_ doubles as the sign that libcurl is open, and the destructor
// and poll() rely on that.
bool CurlWebClient::start(std::string* error) {
    if (api_) return true;
    const Curl* cu = loadCurl(error);
    if (!cu) return false;
    // Paired with the curl_global_cleanup() in the destructor.
    cu->curl_global_init(CURL_GLOBAL_DEFAULT);
    api_ = cu;
    multi_ = cu->curl_multi_init();
    return true;
}

// The order is libcurl's: each easy handle leaves the multi handle and is freed, then the multi
// handle goes, and the global cleanup comes last.
CurlWebClient::~CurlWebClient() {
    if (!api_) return;  // never sent anything: libcurl was never opened
    const Curl& cu = *static_cast<const Curl*>(api_);
    for (auto& t : transfers_) {
        cu.curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        cu.curl_easy_cleanup(t->easy);
    }
    transfers_.clear();
    cu.curl_multi_cleanup(static_cast<CURLM*>(multi_));
    cu.curl_global_cleanup();
}

// Never returns null and never throws a failure back as such: a request that cannot start gives a
// response that is already done, with its error set.
std::shared_ptr<engine::WebResponse> CurlWebClient::send(engine::WebRequest rq) {
    auto response = std::make_shared<engine::WebResponse>();
    if (std::string why; !start(&why)) {
        response->done = true;
        response->error = why;
        return response;
    }
    const Curl& cu = *static_cast<const Curl*>(api_);
    auto t = std::make_unique<Transfer>();
    t->response = response;
    t->maxBytes = rq.maxBytes;
    t->easy = cu.curl_easy_init();
    CURLM* multi = static_cast<CURLM*>(multi_);
    if (!t->easy || !multi) {
        response->done = true;
        response->error = "the web client could not start a transfer";
        // The transfer does not free its own handle, so each early way out after curl_easy_init()
        // has to do it.
        if (t->easy) cu.curl_easy_cleanup(t->easy);
        return response;
    }
    CURL* e = t->easy;
    cu.curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
    cu.curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by libcurl, so each one is checked (followRedirect).
    cu.curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    t->get = rq.method == engine::WebRequest::Method::Get;
    // Kept for followRedirect(). If the address cannot be read these stay empty, and no redirect
    // can match an empty host.
    addressParts(cu, rq.url, &t->scheme, &t->host, &t->port);
    // The certificate must be signed by a known authority, and the next option makes it match the
    // host name as well.
    cu.curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    cu.curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb the rest of the
    // program.
    cu.curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // At least 1, because libcurl takes 0 as no limit at all. The connection gets the same time
    // but no more than 10 seconds: a timeout of 30000 gives 10000, one of 4000 stays 4000.
    cu.curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, rq.timeoutMs));
    cu.curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::clamp(rq.timeoutMs, 1L, 10000L));
    // Turns away an answer whose announced length is already too large; collect() covers those
    // that announce none.
    cu.curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rq.maxBytes));
    cu.curl_easy_setopt(e, CURLOPT_USERAGENT, "Zephyra");
    cu.curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    cu.curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    cu.curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    cu.curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (rq.method == engine::WebRequest::Method::Post) {
        // Stored in the transfer because libcurl does not copy CURLOPT_POSTFIELDS and reads it
        // while sending.
        t->postFields = formEncode(cu, e, rq.form);
        cu.curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postFields.size()));
        cu.curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postFields.c_str());
    }
    if (cu.curl_multi_add_handle(multi, e) != CURLM_OK) {
        response->done = true;
        response->error = "the web client could not queue the transfer";
        cu.curl_easy_cleanup(e);
        return response;
    }
    // Only a transfer that was queued gets here, so each entry of transfers_ belongs to the multi
    // handle, as the destructor expects.
    transfers_.push_back(std::move(t));
    return response;
}

bool CurlWebClient::followRedirect(Transfer& t, int code) {
    // A download may move to another address of the same host, over https; nothing else is
    // followed: not to another host or another port of this one, not back to plain http, and
    // never for a form, which would be sent again somewhere it was not meant for.
    const Curl& cu = *static_cast<const Curl*>(api_);
    // A transfer that failed is not retried. Whatever is refused here goes on to finish(), where a
    // redirect status becomes an error such as "the server answered 302".
    if (code != CURLE_OK || !t.get || t.redirects >= kMaxRedirects) return false;
    long status = 0;
    cu.curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    char* location = nullptr;
    cu.curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    std::string scheme, host;
    long port = 0;
    if (!location || !addressParts(cu, location, &scheme, &host, &port)) return false;
    // The port must stay the same, except for the usual step from http on 80 to https on 443. From
    // http on 8080 a move to https on 443 is refused.
    const bool samePort = port == t.port || (t.scheme == "http" && t.port == 80 && port == 443);
    if (scheme != "https" || host != t.host || !samePort) return false;
    ++t.redirects;
    // The next redirect is judged from the new address: after a step from 80 to 443, only https on
    // 443 will do. The host needs no update, as it was just found equal.
    t.scheme = scheme;
    t.port = port;
    // The redirect's own page may have been collected; without this the real answer would be added
    // to the end of it.
    t.response->body.clear();
    t.tooLarge = false;
    cu.curl_easy_setopt(t.easy, CURLOPT_URL, location);  // libcurl copies the text
    return true;
}

// Fills in the response from the most precise cause to the least: too large, then libcurl's own
// failure, then a status outside 200 to 299. The handle must still be alive, as the status is read
// from it.
void CurlWebClient::finish(Transfer& t, int code) {
    const Curl& cu = *static_cast<const Curl*>(api_);
    engine::WebResponse& r = *t.response;
    long status = 0;
    cu.curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // Stays 0 when no answer came at all, for example when the connection failed.
    r.status = status;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        // libcurl's detailed text is preferred; it can be empty, and then the general words for
        // the code stand in.
        r.error = t.errorText[0] ? t.errorText : cu.curl_easy_strerror(static_cast<CURLcode>(code));
    } else if (status < 200 || status > 299) {
        r.error = "the server answered " + std::to_string(status);
    }
    r.ok = r.error.empty();
    if (!r.ok) r.body.clear();  // half an answer is no answer
    // Set last, once the other fields have their final values, since callers take it as the sign
    // that they may read them.
    r.done = true;
}

// Sleeps until a socket has something to do or ms have passed. It moves no data itself, so poll()
// has to follow.
void CurlWebClient::waitForActivity(int ms) {
    if (transfers_.empty()) return;
    static_cast<const Curl*>(api_)->curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms,
                                                    nullptr);
}

void CurlWebClient::poll() {
    if (transfers_.empty()) return;  // none before libcurl was opened
    const Curl& cu = *static_cast<const Curl*>(api_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    cu.curl_multi_perform(multi, &running);  // never waits: only what the sockets hold now
    int left = 0;
    while (CURLMsg* m = cu.curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        // The handle and the result are copied out now, because the message is no longer valid
        // once the handle has been removed from the multi handle.
        CURL* e = m->easy_handle;
        const int code = m->data.result;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [e](const auto& t) { return t->easy == e; });
        // Needed on both paths: a handle has to leave and be added again to start a new request,
        // and must have left before it is freed.
        cu.curl_multi_remove_handle(multi, e);
        // A followed redirect keeps its place in transfers_ and its response stays not done. If it
        // cannot be queued again, the code falls through and finish() reports it.
        if (it != transfers_.end() && followRedirect(**it, code) &&
            cu.curl_multi_add_handle(multi, e) == CURLM_OK)
            continue;
        if (it != transfers_.end()) {
            // finish() comes before the cleanup because it reads from the handle, and the erase
            // comes last because it destroys the error buffer and form text the handle points to.
            finish(**it, code);
            cu.curl_easy_cleanup(e);
            transfers_.erase(it);
        }
    }
}

}  // namespace desktop
