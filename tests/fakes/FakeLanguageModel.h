#pragma once

// A language model that answers with a fixed text, or throws, and keeps the prompts it got.
// `respond` runs on a worker thread: the prompts are read once the answer has arrived.

#include "platform/LanguageModel.h"

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vellicor {

class FakeLanguageModel : public LanguageModel {
public:
    Availability state = Availability::available;
    std::string answer;
    bool fails = false;
    std::string name;

    Availability availability() override { return state; }
    std::string modelName() override { return name; }

    std::string respond(const std::string& instructions, const std::string& prompt) override {
        {
            std::lock_guard lock(mutex_);
            asked_.emplace_back(instructions, prompt);
        }
        if (fails) throw std::runtime_error("generation refused");
        return answer;
    }

    std::vector<std::pair<std::string, std::string>> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> asked_;
};

} // namespace vellicor
