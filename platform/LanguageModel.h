#pragma once

// A language model that runs on this machine, for plain-words explanations. Linux offers no
// model to desktop apps, but people who run models locally run them behind a local model
// server (`LocalModelServer`); `NoLanguageModel` stands for none at all, and the interface
// lets the explanation layer above it be exercised with a model of the tests'.

#include <string>

namespace vellicor {

class LanguageModel {
public:
    // Why the model can or cannot be used.
    enum class Availability {
        available,
        systemUnsupported, // the system offers no model at all
        deviceNotEligible, // this machine cannot run it
        notEnabled,        // no model server answers on this machine
        notReady,          // the server has no model yet
        notOnThisComputer, // the configured server is another machine's: never asked
        otherwiseUnavailable,
    };

    virtual ~LanguageModel() = default;

    // What was last found out, at once: never blocks, so the main thread may ask.
    virtual Availability availability() = 0;

    // Finds out again, when what is known is older than a short while. May block on the
    // model's server for a few seconds: called off the main thread.
    virtual void refreshAvailability() {}

    // The name of the model that answers, when known; empty otherwise.
    virtual std::string modelName() { return {}; }

    // The model's answer to `prompt`, written following `instructions`. Blocks while the model
    // writes, so it is called off the main thread; each call starts afresh, with nothing of an
    // earlier one. Throws when the model refuses or fails.
    virtual std::string respond(const std::string& instructions, const std::string& prompt) = 0;
};

class NoLanguageModel final : public LanguageModel {
public:
    Availability availability() override { return Availability::systemUnsupported; }
    std::string respond(const std::string& instructions, const std::string& prompt) override;
};

} // namespace vellicor
