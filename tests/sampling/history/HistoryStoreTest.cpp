/*
 * Exercises the store of whole-machine metrics, which averages the samples of a minute into one
 * point and keeps the points of a local day in one JSON array file. A minute is written when a
 * sample of a later minute arrives, so the last one recorded in a test stays open and is missing
 * from the file. Other tests plant day files by hand to cover reading, thinning, pruning, clearing
 * and the handling of damaged content. The harness supplies a temporary folder, a clock that tests
 * can move, and the writer queue that has to be waited for before reading.
 */
#include "sampling/history/HistoryStore.h"

#include "model/JsonCodec.h"
#include "sampling/history/LocalCalendar.h"
#include "tests/sampling/history/HistorySupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace vellicor;
using namespace vellicor::testing;

namespace {

// Memory is the same in each point, so tests tell points apart by date, CPU and temperature.
// Without a `temp` the point has no reading at all, which is not the same as 0.
MetricPoint point(Time date, double cpu, std::optional<double> temp = std::nullopt) {
    MetricPoint p;
    p.date = date;
    p.cpu = cpu;
    p.memory = 0.5;
    p.memoryUsed = 1000;
    p.cpuTemp = temp;
    return p;
}

// The clock callback reads `current` through `this`, so a test can move time on after the store is
// built, and the harness must stay where it was made. The store is declared last because it uses
// the folder and the writer.
struct Harness {
    TempFolder temp;
    Time current = local(2026, 3, 10, 10, 0);
    SerialQueue writer{"test-history"};
    HistoryStore store{temp.folderURL("History"), [this] { return current; }, writer};

    fs::path folder() const { return temp.path / "History"; }
    std::vector<MetricPoint> day(const std::string& key) {
        // Waits for the minutes already handed to the writer, which might otherwise be missing
        // from the file.
        writer.sync([] {});
        return HistoryStore::readDayFile(folder() / (key + ".json"));
    }
    // The default content is an empty list of points, enough for tests that look just at names. A
    // failed write ends this function but not the test that called it; it is still reported as a
    // failure.
    void plant(const std::string& name, const std::string& content = "[]") {
        fs::create_directories(folder());
        ASSERT_TRUE(writeFileAtomically(folder() / name, content));
    }
};

} // namespace

TEST(HistoryStore, AveragesTheSamplesOfAMinuteWhenTheNextMinuteBegins) {
    Harness h;
    h.store.record(point(local(2026, 3, 10, 10, 0, 5), 0.2, 50.0));
    h.writer.sync([] {});
    EXPECT_FALSE(fs::exists(h.folder() / "2026-03-10.json")) << "the first sample only opens";
    h.store.record(point(local(2026, 3, 10, 10, 0, 35), 0.4));
    // Closes 10:00 and opens 10:01. Its 0.9 must not enter the mean, which is (0.2 + 0.4) / 2 =
    // 0.3.
    h.store.record(point(local(2026, 3, 10, 10, 1, 2), 0.9));

    auto stored = h.day("2026-03-10");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].date, local(2026, 3, 10, 10, 0));
    EXPECT_DOUBLE_EQ(stored[0].cpu, 0.3);
    // One of the two samples had a temperature, so the mean is 50; counting the missing one as 0
    // would give 25.
    EXPECT_EQ(stored[0].cpuTemp, 50.0) << "the mean of the samples that had one";
}

TEST(HistoryStore, StartsANewFileAtLocalMidnightAndContinuesAnExistingOne) {
    Harness h;
    // Stands for a file left by an earlier run of the app, with a point for the same minute that
    // is recorded below.
    h.plant("2026-03-11.json", *encodeJson(std::vector{point(local(2026, 3, 11, 0, 0), 0.1)},
                                           DateForm::secondsSince1970));
    h.store.record(point(local(2026, 3, 10, 23, 59, 30), 0.5));
    h.store.record(point(local(2026, 3, 11, 0, 0, 10), 0.6));
    h.store.record(point(local(2026, 3, 11, 0, 1, 0), 0.7));

    auto before = h.day("2026-03-10");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].date, local(2026, 3, 10, 23, 59));
    auto after = h.day("2026-03-11");
    ASSERT_EQ(after.size(), 2u) << "a restart appends to the day's file, never over it";
    EXPECT_DOUBLE_EQ(after[0].cpu, 0.1);
    // Both points bear the time 0:00: the new one is added after the old one, neither merged with
    // it nor put in its place.
    EXPECT_EQ(after[1].date, local(2026, 3, 11, 0, 0));
}

TEST(HistoryStore, AFigureThatIsNotFiniteNeverStopsLaterWrites) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Harness h;
    // Records one sample per minute, so each call closes the minute before it and each stored
    // point equals its single sample.
    auto minute = [&](int m, double cpu, std::optional<double> temp) {
        h.store.record(point(local(2026, 3, 10, 10, m, 10), cpu, temp));
    };
    minute(0, 0.1, 40.0);
    minute(1, nan, 40.0); // the whole point cannot be stored: dropped
    minute(2, 0.3, inf);  // only the temperature is dropped
    minute(3, 0.4, 42.0);
    minute(4, 0.5, 42.0); // closes minute 3

    auto stored = h.day("2026-03-10");
    // Minutes 0, 2 and 3 remain: minute 1 was dropped and minute 4 is still open.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_DOUBLE_EQ(stored[0].cpu, 0.1);
    EXPECT_DOUBLE_EQ(stored[1].cpu, 0.3);
    EXPECT_FALSE(stored[1].cpuTemp);
    EXPECT_DOUBLE_EQ(stored[2].cpu, 0.4);
    EXPECT_EQ(stored[2].cpuTemp, 42.0);
}

TEST(HistoryStore, ReadingADamagedDayFileKeepsWhatIsWhole) {
    // The CPU figures tell which points survived. Where good.json gives 0.25, 0.5 and 0.75, a
    // result of 0.25 and 0.75 means that the middle point alone was lost.
    struct Case {
        const char* file;
        std::vector<double> cpus;
    } cases[] = {
        {"good.json", {0.25, 0.5, 0.75}},
        {"empty.json", {}},
        {"truncated.json", {0.25, 0.5}},
        {"wrong-type.json", {0.25, 0.75}},
        {"non-finite.json", {0.25, 0.75}},
        {"not-array.json", {}},
        {"missing.json", {}},
        {"bom.json", {0.25, 0.5, 0.75}},
        {"prefixed.json", {0.25, 0.5, 0.75}},
    };
    for (const auto& c : cases) {
        // Reading needs no store; a file that does not exist gives an empty list, the same as one
        // without points.
        auto points = HistoryStore::readDayFile(fs::path(VELLICOR_FIXTURES) / "history" / c.file);
        std::vector<double> cpus;
        for (const auto& p : points)
            cpus.push_back(p.cpu);
        EXPECT_EQ(cpus, c.cpus) << c.file;
    }
}

TEST(HistoryStore, ADamagedDayFileIsKeptAsBadAndWhatCanBeReadCarriesOn) {
    const std::string good = *readFile(fs::path(VELLICOR_FIXTURES) / "history" / "good.json");
    struct Case {
        std::string text;
        // The leading bytes in the second case are a UTF-8 byte order mark. Behind it, or behind
        // stray text, the three points can still be read, while text with no points in it gives
        // none.
        std::size_t carried; // points read from the damaged file
    } cases[] = {
        {"not json", 0},
        {"\xEF\xBB\xBF" + good, 3},
        {"stray" + good, 3},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message by the first ten bytes of its text.
        SCOPED_TRACE(c.text.substr(0, 10));
        Harness h;
        h.current = local(2026, 3, 10, 12, 0);
        h.plant("2026-03-10.json", c.text);
        h.store.record(point(local(2026, 3, 10, 11, 0, 0), 0.2));
        h.store.record(point(local(2026, 3, 10, 11, 1, 0), 0.2));
        // Opens 11:02 and closes 11:01. Two minutes are written after the damage, hence the 2
        // added to the carried points.
        h.store.record(point(local(2026, 3, 10, 11, 2, 0), 0.2));
        EXPECT_EQ(h.day("2026-03-10").size(), c.carried + 2);
        // Kept once, as it was, and never overwritten by a later minute.
        EXPECT_EQ(readFile(h.folder() / "2026-03-10.json.bad"), c.text);
        // It goes with its day.
        h.current = local(2026, 5, 10, 12, 0);
        h.store.prune(30);
        EXPECT_FALSE(fs::exists(h.folder() / "2026-03-10.json.bad"));
    }
}

TEST(HistoryStore, PruneKeepsTheRetainedDaysAndEveryNameThatIsNoDay) {
    // Names of years no time holds (from 2263 on) are no days either.
    const std::vector<std::string> planted{
        "2026-03-10.json", "2026-03-09.json", "2026-02-09.json", "2026-02-08.json",    "notes.txt",
        "2026-13-01.json", "2263-01-01.json", "9999-12-31.json", "2026-02-08.json.bak"};
    // These names look close to a day file but must survive each prune: a month 13, years out of
    // range and a different ending.
    const std::vector<std::string> notDays{"notes.txt", "2026-13-01.json", "2026-02-08.json.bak",
                                           "2263-01-01.json", "9999-12-31.json"};
    struct Case {
        // Today counts as the first day, so 30 reaches back 29 days to 9 February and 8 February
        // goes. 0 and negative numbers act like 1: today's file is kept whatever the setting.
        std::int64_t days;
        std::vector<std::string> keptDays;
    } cases[] = {
        // 30 days at 10:00 on 10 March: today and the 29 days before it stay.
        {30, {"2026-03-10.json", "2026-03-09.json", "2026-02-09.json"}},
        {2, {"2026-03-10.json", "2026-03-09.json"}},
        {1, {"2026-03-10.json"}},
        {0, {"2026-03-10.json"}},
        {-5, {"2026-03-10.json"}},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh folder, since pruning deletes planted files.
        Harness h;
        for (const auto& name : planted)
            h.plant(name);
        h.store.prune(c.days);
        auto kept = c.keptDays;
        kept.insert(kept.end(), notDays.begin(), notDays.end());
        // Each planted name is checked both ways, so a file kept too long fails just like one
        // deleted too soon. There is no wait for the writer, so `prune` must have finished
        // deleting when it returns.
        for (const auto& name : planted)
            EXPECT_EQ(fs::exists(h.folder() / name),
                      std::find(kept.begin(), kept.end(), name) != kept.end())
                << name << " with " << c.days << " days";
    }
}

TEST(HistoryStore, PointsAreReturnedAsStoredOrThinnedToEqualBuckets) {
    Harness h;
    // Three days of minutes before 10 March, 10:00, written as the app would.
    const Time since = local(2026, 3, 7, 10, 0);
    std::map<std::string, std::vector<MetricPoint>> days;
    // The CPU alternates between 0.4 and 0.2 from minute to minute, so a run of an even number of
    // minutes averages 0.3.
    for (int i = 0; i < 3 * 1440; ++i) {
        Time t = plusSeconds(since, 60.0 * i);
        days[LocalCalendar::dayName(t)].push_back(point(t, (i % 2) ? 0.2 : 0.4));
    }
    for (const auto& [key, points] : days)
        h.plant(key + ".json", *encodeJson(points, DateForm::secondsSince1970));

    // The last hour holds 60 points, fewer than the 400 allowed, so they come back as stored.
    auto lastHour = h.store.points(local(2026, 3, 10, 9, 0), 400);
    ASSERT_EQ(lastHour.size(), 60u);
    EXPECT_EQ(lastHour.front().date, local(2026, 3, 10, 9, 0));
    // The list for 10 March starts at midnight, so index 540 is 9 * 60 minutes later, 9:00.
    EXPECT_DOUBLE_EQ(lastHour.front().cpu, days["2026-03-10"][540].cpu);

    // 259,200 seconds in 40 buckets of 6,480 seconds: 108 minutes each.
    auto thinned = h.store.points(since, 40);
    ASSERT_EQ(thinned.size(), 40u);
    for (std::size_t k = 0; k < thinned.size(); ++k) {
        // Buckets are counted from `since`, not from midnight or the first stored point, and each
        // bears the time of its start.
        EXPECT_EQ(thinned[k].date, plusSeconds(since, 6480.0 * static_cast<double>(k)));
        // Each bucket holds 54 minutes at 0.4 and 54 at 0.2. Summing them in floating point leaves
        // a tiny error, so the match is not exact.
        EXPECT_NEAR(thinned[k].cpu, 0.3, 1e-12);
    }
}

TEST(HistoryStore, ClearErasesTheFolderButTheOpenMinuteIsStillWritten) {
    Harness h;
    h.store.record(point(local(2026, 3, 10, 10, 0, 0), 0.2));
    // Closes 10:00, which creates the file, and leaves 10:01 open in memory with 0.4.
    h.store.record(point(local(2026, 3, 10, 10, 1, 0), 0.4));
    h.writer.sync([] {});
    ASSERT_TRUE(fs::exists(h.folder() / "2026-03-10.json"));
    h.store.clear();
    // Checked without a wait, so the folder must be gone by the time `clear` returns.
    EXPECT_FALSE(fs::exists(h.folder()));
    h.store.record(point(local(2026, 3, 10, 10, 2, 0), 0.6));
    auto stored = h.day("2026-03-10");
    // Closing 10:01 makes the folder again with that minute alone. The erased 0.2 must not come
    // back from anything the store still holds in memory.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].cpu, 0.4);
}

TEST(HistoryStore, DiskUsageAddsTheFileSizes) {
    Harness h;
    // No folder exists yet; that counts as 0 and is not an error.
    EXPECT_EQ(h.store.diskUsage(), 0u);
    h.plant("2026-03-10.json", std::string(1000, ' '));
    h.plant("2026-03-09.json", std::string(24, ' '));
    // 1000 + 24: the lengths of the files are added, not the disk blocks they take up.
    EXPECT_EQ(h.store.diskUsage(), 1024u);
}

TEST(HistoryStore, TheWriterMakesTheWritesItHoldsBeforeItGoes) {
    // The app's writer goes last of its services: no write already handed to it is lost.
    std::atomic<int> made{0};
    {
        SerialQueue writer{"test-history"};
        for (int i = 0; i < 3; ++i)
            writer.async([&made] {
                // The delay makes it likely that tasks are still waiting when the block ends, so
                // the queue's destructor has to finish them.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++made;
            });
    }
    // Leaving the block destroys the queue, and nothing else waits for the tasks. A count below 3
    // would mean that the destructor dropped work or returned too early.
    EXPECT_EQ(made, 3);
}
