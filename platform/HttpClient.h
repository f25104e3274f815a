#pragma once

// One HTTP GET at a time, answered later on the main thread. The client never keeps a cache
// and never takes an answer from one; it gives up after the time limit, and refuses a body
// larger than the limit the caller sets, so a wrong or hostile server can neither hold a
// request open nor fill memory. A redirect is followed only when it is no less safe than the
// address before it (https never leads to http).

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace vellicor {

struct HttpRequest {
    std::string url;
    std::chrono::milliseconds timeout{15000}; // for the whole exchange
    std::size_t maxBody = 1 << 20;            // bytes
};

struct HttpResponse {
    // False when no HTTP answer came whole: no connection, a refused certificate, the time
    // limit, a body over the limit, a redirect to a less safe address.
    bool received = false;
    int status = 0; // the HTTP status code of a received answer
    std::string body;
    std::string error; // what went wrong, for the log; empty when received
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Sends the request and returns at once; `done` runs once, on the main thread, from the
    // event loop, with whatever came back.
    virtual void get(const HttpRequest& request, std::function<void(HttpResponse)> done) = 0;
};

} // namespace vellicor
