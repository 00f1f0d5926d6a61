#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace desktop {

// The web client on libcurl's multi interface: send() queues a transfer and returns at once, and
// poll(), called by the frame loop, moves every transfer on without waiting and completes the
// finished ones. Peers are verified (TLS), only http and https are spoken, every transfer is
// bounded by its request's time and size limits, and a redirect is followed only for a download
// to the same host over https.
class CurlWebClient final : public engine::WebClient {
  public:
    CurlWebClient();
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    std::shared_ptr<engine::WebResponse> send(engine::WebRequest request) override;
    void poll() override;
    std::size_t pending() const { return transfers_.size(); }
    // Waits up to `ms` for any transfer to have something to do (headless runs only: a window
    // never waits on the network).
    void waitForActivity(int ms);
    struct Transfer;

    static constexpr int kMaxRedirects = 3;

  private:
    // Opens libcurl on the first request; false (with the reason) when it cannot.
    bool start(std::string* error);
    void finish(Transfer& t, int curlCode);
    // True when the answer is a redirect the client follows; the transfer is then set to go on.
    bool followRedirect(Transfer& t, int curlCode);
    const void* api_ = nullptr;  // libcurl's functions, once opened
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace desktop
