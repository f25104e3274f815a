/*
 * Exercises the upkeep of the history's day files: deleting those past the retention, rewriting
 * older ones from minutes to hours, and clearing them all. The tests plant files in a temporary
 * folder or record snapshots, run the store, and compare what is then on disk. The clock stands
 * still, so a file's age follows from its name. File work goes through a serial queue, which the
 * tests drain before they look at the results of recording or maintenance.
 */
#include "model/JsonCodec.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/LocalCalendar.h"
#include "tests/sampling/history/HistorySupport.h"

using namespace vellicor;
using namespace vellicor::testing;

namespace {

// Ends in a newline, so that calls can simply be appended to build a day file.
std::string line(const AppBucket& b) {
    return *encodeJson(b, DateForm::secondsSince1970) + "\n";
}

// The peak equals the memory and the name is fixed, leaving id, CPU, memory and energy for a test
// to vary.
AppSample sample(std::string id, double c, std::uint64_t m = 1000, double e = 0) {
    return AppSample{.id = std::move(id),
                     .name = "N",
                     .cpu = c,
                     .memory = m,
                     .peakMemory = m,
                     .energy = e,
                     .diskRead = 0,
                     .diskWrite = 0,
                     .network = 0};
}

// A whole day in minute form: 1,440 lines of the same 30 apps, six leading in each of CPU,
// energy, writes, network and memory, so that all 30 qualify for an hour and 20 are kept.
std::string fullDay(Time day) {
    std::string text;
    for (int minute = 0; minute < 1440; ++minute) {
        AppBucket b{.t = plusSeconds(day, 60.0 * minute), .d = 60, .a = {}};
        for (int i = 0; i < 30; ++i) {
            const int group = i / 6;
            // CPU figures are all different: 80 down to 75 for the first six apps, then 24 down to
            // 1. Memory outside group 4 cycles through seven values, so an hour's mean has to be
            // worked out: the first hour averages 1,002,900.
            AppSample s = sample("app" + std::to_string(i), 30 - i + (group == 0 ? 50 : 0),
                                 group == 4 ? 1'000'000'000 : 1'000'000 + 1000 * (minute % 7),
                                 group == 1 ? 100 : 0);
            s.diskWrite = group == 2 ? 100 : 0;
            s.network = group == 3 ? 100 : 0;
            b.a.push_back(s);
        }
        text += line(b);
    }
    return text;
}

// The order of the members matters: the store is built from the folder and the queue, so it comes
// after them and is destroyed first. Its clock captures this, so a Harness must not be copied or
// moved.
struct Harness {
    TempFolder temp;
    Time current = local(2026, 3, 11, 10, 0);
    SerialQueue writer{"test-history"};
    AppHistoryStore store{temp.folderURL("AppHistory"), [this] { return current; },
                          [] { return 2.0; }, writer};

    fs::path folder() const { return temp.path / "AppHistory"; }
    fs::path file(const std::string& name) const { return folder() / name; }
    // Creates the folder itself, since the store may not have written anything yet. A failed
    // assertion leaves this function but does not stop the test that called it.
    void plant(const std::string& name, const std::string& text) {
        fs::create_directories(folder());
        ASSERT_TRUE(writeFileAtomically(file(name), text));
    }
    // A missing file reads as empty text, so tests that must tell the two apart ask fs::exists.
    std::string read(const std::string& name) const { return readFile(file(name)).value_or(""); }
    void maintain(std::int64_t days) {
        store.maintain(days);
        // The empty job waits its turn behind the work already queued, so the files are settled
        // when this returns.
        writer.sync([] {});
    }
};

} // namespace

TEST(AppHistoryMaintenance, DeletesOldDaysAndRewritesDaysThreeOrMoreBackAsHours) {
    Harness h; // 11 March 2026, 10:00
    const std::string fiveDaysAgo = fullDay(local(2026, 3, 6));
    h.plant("2026-03-06.jsonl", fiveDaysAgo);
    // This day is 40 days back, beyond the 30 that are kept.
    h.plant("2026-01-30.jsonl", line({.t = local(2026, 1, 30, 9), .d = 60, .a = {sample("a", 1)}}));
    const std::string recent = line({.t = local(2026, 3, 9, 9), .d = 60, .a = {sample("a", 1)}});
    h.plant("2026-03-09.jsonl", recent);
    // Neither this extension nor a thirteenth month makes a day file, so both files must survive
    // untouched.
    h.plant("2026-03-06.txt", "other");
    h.plant("2026-13-01.jsonl", "not a day");

    h.maintain(30);
    EXPECT_FALSE(fs::exists(h.file("2026-01-30.jsonl")));
    EXPECT_EQ(h.read("2026-03-09.jsonl"), recent) << "two days back keeps its minutes";
    EXPECT_EQ(h.read("2026-03-06.txt"), "other");
    EXPECT_EQ(h.read("2026-13-01.jsonl"), "not a day");

    const std::string hourly = h.read("2026-03-06.jsonl");
    auto hours = AppHistoryStore::parseDay(hourly);
    ASSERT_EQ(hours.size(), 24u);
    for (std::size_t k = 0; k < hours.size(); ++k) {
        EXPECT_EQ(hours[k].t, plusSeconds(local(2026, 3, 6), 3600.0 * static_cast<double>(k)));
        EXPECT_EQ(hours[k].d, 3600);
        EXPECT_EQ(hours[k].a.size(), 20u);
        for (std::size_t i = 1; i < hours[k].a.size(); ++i)
            EXPECT_GE(hours[k].a[i - 1].cpu, hours[k].a[i].cpu);
    }
    // The hour's CPU is its CPU time spread over the whole hour; memory the weighted mean.
    auto minutes = AppHistoryStore::parseDay(fiveDaysAgo);
    auto firstHour = std::vector<AppBucket>(minutes.begin(), minutes.begin() + 60);
    for (const auto& t : AppHistoryStore::totals(firstHour)) {
        auto kept = std::find_if(hours[0].a.begin(), hours[0].a.end(),
                                 [&](const AppSample& s) { return s.id == t.id; });
        // The totals cover all 30 apps but the hour keeps 20, so the others have nothing to
        // compare with.
        if (kept == hours[0].a.end()) continue;
        // CPU is a percentage, so seconds over an hour convert by 100 / 3600, that is 1 / 36: a
        // steady 80 is 2880 seconds, and 2880 / 36 = 80. Energy is a sum held in watt-seconds,
        // hence the 3600 per watt-hour below.
        EXPECT_NEAR(kept->cpu, t.cpuSeconds / 36, 1e-9);
        EXPECT_EQ(kept->memory, t.avgMemory);
        EXPECT_NEAR(kept->energy, t.energyWh * 3600, 1e-9);
    }

    h.maintain(30);
    EXPECT_EQ(h.read("2026-03-06.jsonl"), hourly) << "a day in hourly form is never rewritten";
}

TEST(AppHistoryMaintenance, TheRetentionDecidesWhatIsDeletedBeforeCompaction) {
    // At 10:00 on 11 March: 30 days keep 10 February on; 3 days delete 8 March rather than
    // compact it; 0 days act as 1.
    struct Case {
        // Today counts as one of the days, so 4 keeps 8 to 11 March.
        std::int64_t days;
        std::vector<std::string> kept;
        bool compacted;
    } cases[] = {
        {30, {"2026-02-10", "2026-03-08", "2026-03-09", "2026-03-11"}, true},
        {4, {"2026-03-08", "2026-03-09", "2026-03-11"}, true},
        {3, {"2026-03-09", "2026-03-11"}, false},
        {0, {"2026-03-11"}, false},
    };
    const std::vector<std::string> days{"2026-02-09", "2026-02-10", "2026-03-08", "2026-03-09",
                                        "2026-03-11"};
    for (const auto& c : cases) {
        // Maintenance changes the folder, so each case starts from a fresh one.
        Harness h;
        for (const auto& d : days)
            h.plant(d + ".jsonl",
                    line({.t = *LocalCalendar::parseDayName(d), .d = 60, .a = {sample("a", 1)}}));
        h.maintain(c.days);
        for (const auto& d : days)
            EXPECT_EQ(fs::exists(h.file(d + ".jsonl")),
                      std::find(c.kept.begin(), c.kept.end(), d) != c.kept.end())
                << d << " with " << c.days << " days";
        if (c.compacted) {
            auto b = AppHistoryStore::parseDay(h.read("2026-03-08.jsonl"));
            ASSERT_EQ(b.size(), 1u);
            EXPECT_EQ(b[0].d, 3600);
        }
    }
}

TEST(AppHistoryMaintenance, HourlyFiguresSpreadOverTheWholeHour) {
    const Time ten = local(2026, 3, 6, 10);
    std::string text;
    // CPU is averaged over the full hour, 60 * 600 / 3600 = 10, although the app ran for ten
    // minutes; energy is added up, 600 + 900 = 1500.
    for (int m = 0; m < 10; ++m)
        text += line({.t = plusSeconds(ten, 60.0 * m),
                      .d = 60,
                      .a = {sample("short", 60, 1000,
                                   m == 0   ? 600
                                   : m == 1 ? 900
                                            : 0)}});
    // A line cut off in the middle must cost only itself; the next one still has to be read.
    text += "{\"t\":1772791200,\"d\":60,\"a\":[{\"id\":\"cut";
    text += "\n";
    text += line({.t = plusSeconds(ten, 3600), .d = 60, .a = {}});
    auto hourly = AppHistoryStore::compactedDay(text);
    ASSERT_TRUE(hourly);
    auto hours = AppHistoryStore::parseDay(*hourly);
    ASSERT_EQ(hours.size(), 2u) << "the malformed line is gone; an empty hour stays";
    ASSERT_EQ(hours[0].a.size(), 1u);
    EXPECT_NEAR(hours[0].a[0].cpu, 10, 1e-9);
    EXPECT_NEAR(hours[0].a[0].energy, 1500, 1e-9);
    EXPECT_TRUE(hours[1].a.empty());

    // The second line is valid JSON but lacks the length and the apps, so it is no bucket either.
    EXPECT_FALSE(AppHistoryStore::compactedDay("garbage\n{\"t\":1}\n")) << "nothing decodes";
    EXPECT_FALSE(AppHistoryStore::compactedDay(*hourly)) << "already hourly";
}

TEST(AppHistoryMaintenance, ClearAllErasesTheFolderAndTheOpenMinuteStartsItAgain) {
    Harness h;
    h.store.record(snapshotAt(local(2026, 3, 11, 10, 0, 0), {app("a", 5)}));
    // A snapshot in a new minute closes the one before: 10:00 goes to the file, while 10:01 stays
    // open in memory.
    h.store.record(snapshotAt(local(2026, 3, 11, 10, 1, 0), {app("a", 6)}));
    h.writer.sync([] {});
    ASSERT_TRUE(fs::exists(h.file("2026-03-11.jsonl")));
    h.store.clearAll();
    EXPECT_FALSE(fs::exists(h.folder()));
    // Clearing left the open minute alone, so closing it now creates the folder again with 10:01
    // as the single bucket.
    h.store.record(snapshotAt(local(2026, 3, 11, 10, 2, 0), {}));
    h.writer.sync([] {});
    auto b = AppHistoryStore::parseDay(h.read("2026-03-11.jsonl"));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].t, local(2026, 3, 11, 10, 1));
}
