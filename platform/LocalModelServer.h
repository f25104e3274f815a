#pragma once

// A language model behind a model server on this machine, spoken to over the HTTP API that
// Ollama serves and that llama.cpp's server and others speak too (`GET /api/tags`,
// `POST /api/chat`). The explanations name the user's processes, so only a server on this
// machine counts: an address other than a loopback one is never connected to.

#include "platform/LanguageModel.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Where the model server listens, read from `OLLAMA_HOST` as its users write it: a host,
// host:port, [v6]:port or a URL ("http://127.0.0.1:11434").
struct ModelServerAddress {
    std::string host = "127.0.0.1";
    int port = 11434;
    bool local = true; // a loopback address: 127.0.0.0/8, ::1 or localhost

    std::string baseUrl() const;
};

// Absent when the text is no address at all; empty or blank text is the default address.
std::optional<ModelServerAddress> parseModelServerAddress(std::string_view text);

// One request as the server sees it, and what came back.
struct ModelServerRequest {
    std::string url;
    std::optional<std::string> jsonBody; // POST with this body, else GET
    std::chrono::milliseconds timeout{0};
    std::size_t maxBody = 0;
    const std::atomic<bool>* stopped = nullptr; // once true, the request is given up
};

struct ModelServerReply {
    bool received = false; // a whole HTTP answer came
    int status = 0;
    std::string body;
    std::string error; // why not, when not received
};

struct ModelServerLimits {
    std::chrono::milliseconds askTimeout{3000};      // the list of models
    std::chrono::milliseconds answerTimeout{120000}; // one answer
    std::size_t maxAnswer = 64 * 1024;               // bytes of the answer's text
    std::chrono::milliseconds remember{10000};       // how long an availability holds
};

class LocalModelServer final : public LanguageModel {
public:
    // Sends one request and waits for its answer on the calling thread.
    using Transport = std::function<ModelServerReply(const ModelServerRequest&)>;

    using Limits = ModelServerLimits;

    // The server `OLLAMA_HOST` names, or the default one; absent when it names none.
    static std::optional<ModelServerAddress> addressFromEnvironment();

    explicit LocalModelServer(std::optional<ModelServerAddress> address, Limits limits = {},
                              Transport transport = {});

    Availability availability() override;
    void refreshAvailability() override;
    std::string modelName() override;
    std::string respond(const std::string& instructions, const std::string& prompt) override;

    // Gives up the request under way and every later one, as if the server did not answer:
    // the app is ending, and waits for the work that asks the model. Any thread.
    void stop() { stopped_ = true; }

private:
    std::optional<ModelServerAddress> address_;
    Limits limits_;
    Transport transport_;
    std::atomic<bool> stopped_{false};

    std::mutex mutex_;
    Availability known_ = Availability::notEnabled;
    std::string model_;
    std::optional<std::chrono::steady_clock::time_point> askedAt_;
};

} // namespace vellicor
