// What the check reads from the app's services, Low Power Mode, the plain-words explanation
// layer over a language model, and the opener of the findings' links.

#include "fix/diagnosis/Diagnose.h"
#include "model/JsonCodec.h"
#include "platform/FileSystem.h"
#include "tests/fix/DiagnosisRig.h"

#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// The tests drive the diagnosis services, the explanation layer and the link opener through fakes,
// mostly held in one shared rig. A test first sets the clock, samples, power profile, boot time or
// model state and then makes its call, because the result reflects the state at that moment.
// Readings become findings, findings become the prompt, and the model's answer returns later
// through a callback. The fakes record what reached them, so a test can also show that a call was
// not made.
constexpr std::uint64_t GiB = 1ull << 30;

// Minute buckets of the last hour in which `id`'s memory rises steadily from 1 to 2 GiB,
// written to the day files of the rig's per-app history.
void writeGrowth(DiagnosisRig& rig, const std::string& id, const std::string& name) {
    // The 61 buckets start an hour before the rig's clock and end on it, so set the clock before
    // calling this. Multiplying before dividing matters in integer arithmetic: bucket 30 gets 1
    // GiB + 30/60 GiB = 1.5 GiB, while dividing i by 60 first would give 1 GiB up to the last
    // bucket.
    const auto folder = std::filesystem::path(rig.folder.path().toStdString()) / "AppHistory";
    std::map<std::string, std::string> days;
    for (int i = 0; i <= 60; ++i) {
        AppBucket b;
        b.t = secondsAfter(rig.clock, -3600.0 + 60.0 * i);
        b.a = {AppSample{
            .id = id, .name = name, .cpu = 1, .memory = GiB + GiB * std::uint64_t(i) / 60}};
        // Grouped by local day, since an hour that spans midnight belongs in two day files. Each
        // bucket is one JSON line.
        days[localDayString(b.t)] += *encodeJson(b, DateForm::secondsSince1970) + "\n";
    }
    // The folder has to exist before the files are written. A failed ASSERT below leaves only this
    // helper, not the test that called it.
    std::filesystem::create_directories(folder);
    for (const auto& [day, text] : days)
        ASSERT_TRUE(writeFileAtomically(folder / (day + ".jsonl"), text));
}

} // namespace

TEST(DiagnosisServices, ReadsEveryInputFromItsSource) {
    DiagnosisRig rig;
    Snapshot s = quietMachine();
    s.apps[1].cpu = 180;
    s.apps[1].diskWrite = 64 << 20;
    rig.recordFor(s, 60); // 30 samples over the last minute
    rig.pin(s, {MetricPoint{.date = rig.clock, .cpu = 0.4}});
    writeGrowth(rig, "/opt/leaky", "Leaky");
    rig.power.reading.daemonProfile = "power-saver";
    // Fifteen days and one minute before the clock, so the whole-day count comes to 15 without
    // sitting on the exact boundary.
    rig.boot.seconds = std::int64_t(secondsSince1970(rig.clock)) - 15 * 86'400 - 60;

    const DiagnosisInputs in = rig.services.read(rig.monitor());
    EXPECT_EQ(in.snapshot.apps, s.apps);
    ASSERT_EQ(in.points.size(), 1u);
    // Constant samples make the average equal to the sample value. A missing key makes at() throw,
    // which fails the test.
    EXPECT_DOUBLE_EQ(in.cpuAverages.at("/usr/share/applications/code.desktop"), 180);
    EXPECT_DOUBLE_EQ(in.writeAverages.at("/usr/share/applications/code.desktop"), 64 << 20);
    EXPECT_DOUBLE_EQ(in.span, 60);
    ASSERT_EQ(in.leakSuspects.size(), 1u);
    EXPECT_EQ(in.leakSuspects[0].id, "/opt/leaky");
    EXPECT_TRUE(in.lowPowerMode);
    EXPECT_EQ(in.uptimeDays, 15);

    std::vector<std::string> ids;
    for (const auto& f : diagnose(rig.monitor(), rig.services))
        ids.push_back(f.id);
    // The whole list is compared, so the order of the findings is checked, and so is the absence
    // of further ones.
    EXPECT_EQ(ids, (std::vector<std::string>{"cpu-/usr/share/applications/code.desktop",
                                             "write-/usr/share/applications/code.desktop",
                                             "leak-/opt/leaky", "lowpower", "uptime"}));
}

TEST(DiagnosisServices, OnlyTheLastTwoMinutesAndSixHoursCount) {
    DiagnosisRig rig;
    Snapshot busy = quietMachine();
    busy.apps[1].cpu = 300;
    // Three minutes of a busy app, then a minute of calm: the last two minutes average 150.
    rig.clock = secondsAfter(diagnosisNow(), -60);
    // Ends at minus 60 seconds, so the busy samples cover minus 180 to minus 60 and only their
    // second half lies within the last two minutes.
    rig.recordFor(busy, 120);
    rig.clock = diagnosisNow();
    // Calm for 58 seconds rather than 60, which keeps it from meeting the busy run at minus 60.
    // Half the window at 300 and half near zero give about 150.
    rig.recordFor(quietMachine(), 58);
    writeGrowth(rig, "/opt/leaky", "Leaky");
    // The clock moves 5.5 hours past the last bucket, so a six-hour window begins 30 minutes
    // before that bucket. Only the rise from 1.5 to 2 GiB is left in it, which is not enough for a
    // suspect.
    rig.clock = secondsAfter(diagnosisNow(), 6 * 3600 - 1800); // most of the growth is older

    const DiagnosisInputs in = rig.services.read(rig.monitor());
    EXPECT_NEAR(in.cpuAverages.at("/usr/share/applications/code.desktop"), 150, 5);
    EXPECT_TRUE(in.leakSuspects.empty());
    EXPECT_FALSE(in.lowPowerMode);
    // No boot time was set on this rig, and that must read as unknown rather than as zero days.
    EXPECT_EQ(in.uptimeDays, std::nullopt);
}

TEST(DiagnosisServices, LowPowerModeFromTheDaemonElseTheFirmware) {
    struct Case {
        std::optional<std::string> daemon, firmware;
        bool on;
    };
    // The daemon's profile decides whenever there is one: "balanced" beats a firmware that says
    // "low-power". The firmware counts only without a daemon answer, and then "low-power" turns
    // the mode on while "quiet" does not.
    const Case cases[] = {
        {"power-saver", std::nullopt, true}, {"power-saver", "balanced", true},
        {"balanced", "low-power", false},    {"performance", std::nullopt, false},
        {std::nullopt, "low-power", true},   {std::nullopt, "quiet", false},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daemon.value_or("-") + " / " + c.firmware.value_or("-"));
        EXPECT_EQ(lowPowerModeEnabled({c.daemon, c.firmware}), c.on);
    }
}

TEST(OnDeviceAI, SaysWhyTheModelCannotBeUsed) {
    using A = LanguageModel::Availability;
    const std::pair<A, std::optional<std::string>> cases[] = {
        {A::available, std::nullopt},
        {A::systemUnsupported,
         "Explanations need a language model running on this computer, such as Ollama."},
        {A::deviceNotEligible, "This computer can't run the local language model."},
        {A::notEnabled,
         "Explanations need a language model running on this computer, such as Ollama."},
        {A::notReady, "No language model is installed on the local model server yet."},
        {A::notOnThisComputer, "OLLAMA_HOST names a model server on another computer; "
                               "explanations use only a model on this computer."},
        {A::otherwiseUnavailable, "The local language model isn't available right now."},
    };
    FakeLanguageModel model;
    WorkPool pool{2};
    OnDeviceAI ai(model, pool);
    for (const auto& [state, message] : cases) {
        // The state changes after the OnDeviceAI was built, so the message has to follow the model
        // at each call and not a value kept from construction.
        model.state = state;
        EXPECT_EQ(ai.availabilityMessage(), message);
        EXPECT_EQ(ai.isAvailable(), state == A::available);
    }
    NoLanguageModel none;
    EXPECT_FALSE(OnDeviceAI(none, pool).isAvailable());
}

TEST(OnDeviceAI, ExplainTrimsTheAnswerAndPassesFailuresOn) {
    FakeLanguageModel model;
    WorkPool pool{2};
    OnDeviceAI ai(model, pool);
    // Whitespace at both ends goes, while the blank line and the double space inside the answer
    // stay.
    model.answer = "\n  Quit the busy app.\n\nThen  restart.  \n";
    EXPECT_EQ(ai.explain(OnDeviceAI::instructions, "prompt"),
              "Quit the busy app.\n\nThen  restart.");
    ASSERT_EQ(model.asked().size(), 1u);
    EXPECT_EQ(model.asked()[0].first, std::string(OnDeviceAI::instructions));
    // Pins the length of the instructions, so an edit that changes it has to be made here as well.
    EXPECT_EQ(OnDeviceAI::instructions.size(), 247u);

    model.state = LanguageModel::Availability::notReady;
    try {
        ai.explain(OnDeviceAI::instructions, "prompt");
        // Reached only if explain returned normally, since a throw jumps straight to the handler.
        ADD_FAILURE() << "an unavailable model must throw";
    } catch (const OnDeviceAI::AIError& e) {
        EXPECT_STREQ(e.what(), "No language model is installed on the local model server yet.");
    }
    EXPECT_EQ(model.asked().size(), 1u) << "an unavailable model is not asked";

    model.state = LanguageModel::Availability::available;
    model.fails = true;
    EXPECT_THROW(ai.explain(OnDeviceAI::instructions, "prompt"), std::runtime_error);
    // The check above would also accept a class derived from runtime_error, so a second call tells
    // the two apart. AIError is caught first for that reason.
    try {
        ai.explain(OnDeviceAI::instructions, "prompt");
    } catch (const OnDeviceAI::AIError&) {
        ADD_FAILURE() << "the model's own error passes on unchanged";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "generation refused");
    }
}

TEST(OnDeviceAI, ThePromptNamesTheMachineAndEveryFinding) {
    Snapshot s = Snapshot::empty();
    s.cpu.chip = "Apple M2";
    s.memory.total = 16 * GiB;
    Finding f{.id = "swap", .title = "4.0 GB of memory is in swap", .detail = "It was short."};
    EXPECT_EQ(explanationPrompt({f}, s),
              "Computer: Apple M2, 16.0 GB memory.\nFindings from the system monitor:\n"
              "- 4.0 GB of memory is in swap: It was short.");
    Finding g{.id = "good", .severity = Finding::Severity::good, .title = "Fine", .detail = "Ok."};
    // A finding of severity good goes into the prompt too. Line breaks stand between findings,
    // with none after the last.
    EXPECT_EQ(explanationPrompt({f, g}, s),
              "Computer: Apple M2, 16.0 GB memory.\nFindings from the system monitor:\n"
              "- 4.0 GB of memory is in swap: It was short.\n- Fine: Ok.");
    s.cpu.chip.clear();
    EXPECT_EQ(explanationPrompt({}, s),
              "Computer: , 16.0 GB memory.\nFindings from the system monitor:\n");
}

TEST(OnDeviceAI, ExplainFindingsDeliversOnTheMainThreadOrNothing) {
    DiagnosisRig rig;
    Snapshot s = quietMachine();
    s.cpu.chip = "AMD Ryzen 7 7840U";
    rig.pin(s);
    const std::vector<Finding> findings = {
        Finding{.id = "lowpower", .title = "Low Power Mode is on", .detail = "Slower."}};
    auto ask = [&](QObject* context) {
        // The outer optional says whether the callback ran, the inner one whether it brought a
        // text. A plain optional could not tell "no answer yet" from "answered with nothing".
        std::optional<std::optional<std::string>> got;
        explainFindings(rig.ai, rig.monitor(), findings, context,
                        [&](std::optional<std::string> text) { got = std::move(text); });
        EXPECT_FALSE(got) << "never answered before the caller goes on";
        spinUntil([&] { return got.has_value(); }, 10000);
        return got;
    };
    QObject page;

    rig.model.state = LanguageModel::Availability::available;
    rig.model.answer = "  Low Power Mode slows it down.\n";
    EXPECT_EQ(ask(&page),
              std::optional<std::optional<std::string>>("Low Power Mode slows it down."));
    ASSERT_EQ(rig.model.asked().size(), 1u);
    EXPECT_EQ(rig.model.asked()[0].second,
              "Computer: AMD Ryzen 7 7840U, 16.0 GB memory.\nFindings from the system monitor:\n"
              "- Low Power Mode is on: Slower.");

    rig.model.fails = true;
    // The callback ran and delivered an empty inner optional: a failing model is reported as no
    // text, not as an exception.
    EXPECT_EQ(ask(&page), std::make_optional(std::optional<std::string>()));

    rig.model.state = LanguageModel::Availability::notReady;
    EXPECT_EQ(ask(&page), std::make_optional(std::optional<std::string>()));
    EXPECT_EQ(rig.model.asked().size(), 2u) << "an unavailable model is not asked";

    // A page that is gone by the time the answer comes drops it.
    rig.model.state = LanguageModel::Availability::available;
    rig.model.fails = false;
    auto* gone = new QObject;
    bool called = false;
    explainFindings(rig.ai, rig.monitor(), findings, gone, [&](auto) { called = true; });
    delete gone;
    // Waiting for the request makes sure the answer exists before the check. The spin after it has
    // a condition that stays false, so it runs its full 100 ms and gives a queued delivery time to
    // arrive.
    rig.ai.requests().wait();
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(called);
}

TEST(LinkOpener, SettingsLinksStartTheDesktopsToolsOtherLinksGoToTheDesktop) {
    DiagnosisRig rig;
    rig.links.open(storageSettingsLink);
    rig.links.open(batterySettingsLink);
    EXPECT_EQ(rig.tools.opened,
              (std::vector<SettingsPane>{SettingsPane::storage, SettingsPane::battery}));
    rig.tools.installed = false;
    rig.links.open(batterySettingsLink); // no tool: nothing happens, nothing is reported
    EXPECT_TRUE(rig.opened.empty());

    rig.links.open("https://example.com/help?q=slow");
    // Neither this text nor the empty string reaches the desktop, so the list still holds one
    // entry.
    rig.links.open("not a link");
    rig.links.open("");
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_EQ(rig.opened[0].toString(), "https://example.com/help?q=slow");
}
