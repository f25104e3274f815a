#include "fix/diagnosis/OnDeviceAI.h"

#include "model/Formatters.h"
#include "platform/LanguageModel.h"
#include "sampling/Monitor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

namespace vellicor {

OnDeviceAI::OnDeviceAI(LanguageModel& model) : model_(model) {
    pool_.setMaxThreadCount(1);
}

OnDeviceAI::~OnDeviceAI() {
    pool_.waitForDone();
}

OnDeviceAI& OnDeviceAI::shared() {
    static NoLanguageModel model;
    static OnDeviceAI ai(model);
    return ai;
}

bool OnDeviceAI::isAvailable() const {
    return model_.availability() == LanguageModel::Availability::available;
}

std::optional<std::string> OnDeviceAI::availabilityMessage() const {
    using A = LanguageModel::Availability;
    switch (model_.availability()) {
    case A::available:
        return std::nullopt;
    case A::systemUnsupported:
        return "Explanations need macOS 26 with Apple Intelligence.";
    case A::deviceNotEligible:
        return "This Mac doesn't support Apple Intelligence.";
    case A::notEnabled:
        return "Turn on Apple Intelligence in System Settings to get plain-English explanations.";
    case A::notReady:
        return "Apple Intelligence is still downloading. Try again in a little while.";
    case A::otherwiseUnavailable:
        break;
    }
    return "Apple Intelligence isn't available right now.";
}

std::string OnDeviceAI::explain(std::string_view guidance, const std::string& prompt) const {
    if (!isAvailable())
        throw AIError(availabilityMessage().value_or("Apple Intelligence isn't available."));
    const std::string answer = model_.respond(std::string(guidance), prompt);
    // Trimmed as text, so that Unicode spaces at the ends go too.
    return QString::fromStdString(answer).trimmed().toStdString();
}

std::string explanationPrompt(const std::vector<Finding>& findings, const Snapshot& snapshot) {
    std::string prompt = "Mac: " + snapshot.cpu.chip + ", " +
                         formatBytes(static_cast<double>(snapshot.memory.total)) +
                         " memory.\nFindings from the system monitor:\n";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        if (i) prompt += "\n";
        prompt += "- " + findings[i].title + ": " + findings[i].detail;
    }
    return prompt;
}

void explainFindings(OnDeviceAI& ai, const Monitor& monitor, std::vector<Finding> findings,
                     QObject* context, std::function<void(std::optional<std::string>)> done) {
    QPointer<QObject> guard(context);
    auto deliver = [guard, done = std::move(done)](std::optional<std::string> text) {
        // Queued to the main thread; the page that asked may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, text = std::move(text)] {
                if (guard) done(text);
            },
            Qt::QueuedConnection);
    };
    if (!ai.isAvailable()) {
        deliver(std::nullopt);
        return;
    }
    std::string prompt = explanationPrompt(findings, monitor.snapshot());
    ai.pool().start([&ai, prompt = std::move(prompt), deliver] {
        std::optional<std::string> text;
        try {
            text = ai.explain(OnDeviceAI::instructions, prompt);
        } catch (...) {
            // Every failure reads as no explanation; the page says so in its own words.
        }
        deliver(std::move(text));
    });
}

} // namespace vellicor
