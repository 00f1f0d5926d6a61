#pragma once
#include <map>
#include <memory>

#include "engine/Services.h"

namespace web {

// The web client of the page: the browser's fetch(), bounded by the request's time and size
// like the desktop's, completed by poll() on the frame. The browser checks TLS and, since the
// page is served from another origin than the control server, its CORS rules apply.
class FetchWebClient final : public engine::WebClient {
  public:
    std::shared_ptr<engine::WebResponse> send(engine::WebRequest request) override;
    void poll() override;

  private:
    std::map<int, std::shared_ptr<engine::WebResponse>> inFlight_;
};

}  // namespace web
