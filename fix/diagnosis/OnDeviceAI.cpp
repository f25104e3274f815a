/*
 * Moves slow model work from the main thread to a serial task group and brings results back as
 * calls queued on the application object. An explanation's prompt is built before its task starts,
 * so the worker gets finished text and does not touch the monitor. Callers are tracked by a
 * QPointer, tested when the queued call runs, so a result for a destroyed object is dropped.
 */
#include "fix/diagnosis/OnDeviceAI.h"

#include "model/Formatters.h"
#include "platform/LanguageModel.h"
#include "sampling/Monitor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

namespace vellicor {

OnDeviceAI::OnDeviceAI(LanguageModel& model, WorkPool& pool)
    : model_(model), requests_(pool, TaskGroup::Order::serial) {}

OnDeviceAI::~OnDeviceAI() {
    // Tasks hold a pointer or reference to this object, so they must be over before its members
    // are destroyed.
    requests_.finish();
}

bool OnDeviceAI::isAvailable() const {
    return model_.availability() == LanguageModel::Availability::available;
}

void OnDeviceAI::refreshAvailability(QObject* context, std::function<void()> done) {
    QPointer<QObject> guard(context);
    requests_.start([this, guard, done = std::move(done)] {
        model_.refreshAvailability();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done] {
                if (guard) done();
            },
            Qt::QueuedConnection);
    });
}

std::string OnDeviceAI::modelName() const {
    return model_.modelName();
}

std::optional<std::string> OnDeviceAI::availabilityMessage() const {
    using A = LanguageModel::Availability;
    // Without a default label, a compiler can warn when a new state has no case; such a state gets
    // the general sentence at the end.
    switch (model_.availability()) {
    case A::available:
        return std::nullopt;
    case A::systemUnsupported:
    case A::notEnabled:
        return "Explanations need a language model running on this computer, such as Ollama.";
    case A::deviceNotEligible:
        return "This computer can't run the local language model.";
    case A::notReady:
        return "No language model is installed on the local model server yet.";
    case A::notOnThisComputer:
        return "OLLAMA_HOST names a model server on another computer; explanations use only a "
               "model on this computer.";
    case A::otherwiseUnavailable:
        break;
    }
    return "The local language model isn't available right now.";
}

std::string OnDeviceAI::explain(std::string_view guidance, const std::string& prompt) const {
    // Checked again although explainFindings() has done so: the request may have waited in the
    // queue while availability changed.
    if (!isAvailable())
        throw AIError(availabilityMessage().value_or("The local language model isn't available."));
    const std::string answer = model_.respond(std::string(guidance), prompt);
    // Trimmed as text, so that Unicode spaces at the ends go too.
    return QString::fromStdString(answer).trimmed().toStdString();
}

std::string explanationPrompt(const std::vector<Finding>& findings, const Snapshot& snapshot) {
    std::string prompt = "Computer: " + snapshot.cpu.chip + ", " +
                         formatBytes(static_cast<double>(snapshot.memory.total)) +
                         " memory.\nFindings from the system monitor:\n";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // The line break goes before each finding but the first, so two findings give two "- "
        // lines and no break at the end.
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
    // The refusal is queued as well, so `done` runs after this function has returned, whether or
    // not the model is asked.
    if (!ai.isAvailable()) {
        deliver(std::nullopt);
        return;
    }
    std::string prompt = explanationPrompt(findings, monitor.snapshot());
    ai.requests().start([&ai, prompt = std::move(prompt), deliver] {
        // Stays empty when explain() throws, and is delivered either way, so the caller is not
        // left waiting.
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
