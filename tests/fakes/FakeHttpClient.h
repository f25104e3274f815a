#pragma once

// An HTTP client that never touches the network: each request is recorded and answered from
// the event loop with the next scripted response (a failure once the script runs out). With
// `hold` set, answers wait until the test calls `release`.

#include "platform/HttpClient.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <utility>
#include <vector>

namespace vellicor {

class FakeHttpClient final : public QObject, public HttpClient {
public:
    std::vector<HttpRequest> requests;
    std::deque<HttpResponse> responses;
    bool hold = false;

    // A received answer with this status and body.
    static HttpResponse answer(int status, std::string body) {
        return {.received = true, .status = status, .body = std::move(body)};
    }

    void get(const HttpRequest& request, std::function<void(HttpResponse)> done) override {
        requests.push_back(request);
        pending_.push_back(std::move(done));
        if (!hold) QTimer::singleShot(0, this, [this] { release(); });
    }

    // Answers the oldest request still waiting.
    void release() {
        if (pending_.empty()) return;
        auto done = std::move(pending_.front());
        pending_.pop_front();
        HttpResponse response{.received = false, .error = "no answer scripted"};
        if (!responses.empty()) {
            response = std::move(responses.front());
            responses.pop_front();
        }
        done(std::move(response));
    }

    std::size_t waiting() const { return pending_.size(); }

private:
    std::deque<std::function<void(HttpResponse)>> pending_;
};

} // namespace vellicor
