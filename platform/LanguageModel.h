#pragma once

// A language model that runs on this machine, for plain-words explanations. Linux offers no
// such model to desktop apps, so the app's is `NoLanguageModel`, which is never available;
// the interface lets the explanation layer above it be exercised with a model of the tests'.

#include <string>

namespace vellicor {

class LanguageModel {
public:
    // Why the model can or cannot be used.
    enum class Availability {
        available,
        systemUnsupported, // the system offers no on-device model at all
        deviceNotEligible, // this machine cannot run it
        notEnabled,        // the user has not switched it on
        notReady,          // it is still being downloaded
        otherwiseUnavailable,
    };

    virtual ~LanguageModel() = default;
    virtual Availability availability() = 0;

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
