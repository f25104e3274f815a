/*
 * Exercises the recording side of the app history: snapshots go into a store, which gathers them
 * by minute and appends a line to a day file once a snapshot of a later minute arrives. The tests
 * therefore end with one more snapshot, often empty, to close the minute they look at. The harness
 * then waits for the writer and parses the day file back into buckets. The choice of which apps a
 * minute keeps and the averages over the last minutes are tested without files.
 */
#include "model/JsonCodec.h"
#include "sampling/history/AppHistoryStore.h"
#include "tests/sampling/history/HistorySupport.h"

#include <limits>

using namespace vellicor;
using namespace vellicor::testing;

namespace {

// Members are built in this order and destroyed in reverse: the store needs the folder and the
// writer ready when it is built, and goes before them. Its interval callback holds `this`, so a
// harness must stay where it was made.
struct Harness {
    TempFolder temp;
    // Read through the callback, so a test can change it after the store exists, as long as it
    // does so before recording.
    double interval = 2;
    SerialQueue writer{"test-history"};
    AppHistoryStore store{temp.folderURL("AppHistory"), [] { return local(2026, 3, 11, 12, 0); },
                          [this] { return interval; }, writer};

    fs::path folder() const { return temp.path / "AppHistory"; }
    std::string text(const std::string& day) {
        // Lines are written on the writer's queue; without this wait the file might be read before
        // the closed minute is in it. A missing file reads as empty text and so as no buckets.
        writer.sync([] {});
        return readFile(folder() / (day + ".jsonl")).value_or("");
    }
    std::vector<AppBucket> buckets(const std::string& day) {
        return AppHistoryStore::parseDay(text(day));
    }
    // Snapshots carry their own times; the store's clock stays at noon on 11 March whatever is
    // recorded.
    void at(Time t, std::vector<AppUsage> apps = {}) { store.record(snapshotAt(t, apps)); }
};

AppSample sample(std::string id, double c, double e = 0, double w = 0, double x = 0,
                 std::uint64_t m = 0) {
    return AppSample{.id = std::move(id),
                     .name = "",
                     .cpu = c,
                     .memory = m,
                     .peakMemory = m,
                     .energy = e,
                     .diskRead = 0,
                     .diskWrite = w,
                     .network = x};
}

std::vector<std::string> ids(const std::vector<AppSample>& list) {
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(s.id);
    return out;
}

} // namespace

TEST(AppHistoryRecording, WeighsEachSampleByTheTimeSinceThePreviousOne) {
    // App a is in the first sample only, app b in the second (3 s later): a's share of the
    // minute's covered time shows the first sample's weight, the interval setting held to
    // 0.5 ... 10 seconds.
    struct Case {
        double interval;
        // The first sample has no predecessor, so the interval stands in for the gap. Too small or
        // not a number gives 0.5, too large gives 10.
        double firstWeight;
    } cases[] = {{2, 2}, {0.25, 0.5}, {30, 10}, {std::numeric_limits<double>::quiet_NaN(), 0.5}};
    for (const auto& c : cases) {
        Harness h;
        h.interval = c.interval;
        h.at(local(2026, 3, 11, 10, 0, 0), {app("a", 60)});
        h.at(local(2026, 3, 11, 10, 0, 3), {app("b", 60)});
        // This sample's gap of 57 seconds belongs to the next minute and must not weigh on this
        // one.
        h.at(local(2026, 3, 11, 10, 1, 0), {}); // closes the minute
        auto b = h.buckets("2026-03-11");
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].t, local(2026, 3, 11, 10, 0));
        // The stored length is the whole minute, although the samples cover less of it, such as 5
        // seconds for an interval of 2.
        EXPECT_EQ(b[0].d, 60);
        auto s = AppHistoryStore::series(b, "/apps/a");
        ASSERT_EQ(s.size(), 1u);
        // With an interval of 2 this is 60 * 2 / 5 = 24, and with 30 held to 10 it is 60 * 10 /
        // 13, about 46.2.
        EXPECT_NEAR(s[0].cpu, 60 * c.firstWeight / (c.firstWeight + 3), 1e-9) << c.interval;
    }
}

TEST(AppHistoryRecording, MeansCpuOverTheMinuteAndMemoryOverTheTimeTheAppWasThere) {
    Harness h;
    const Time start = local(2026, 3, 11, 10, 0);
    for (int i = 0; i < 30; ++i) {
        std::vector<AppUsage> apps{app("steady", 1, 500)};
        // Present in ten of the thirty samples, which is 20 of the 60 seconds, with one peak among
        // its memory figures.
        if (i >= 10 && i < 20) apps.push_back(app("part", 50, i == 15 ? 150'000'000 : 100'000'000));
        h.at(plusSeconds(start, 2.0 * i), apps);
    }
    // Two seconds later the minute's thirty samples cover 60 seconds; a long pause counts 10.
    h.at(plusSeconds(start, 600), {});
    auto b = h.buckets("2026-03-11");
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].a.size(), 2u);
    const AppSample& part = b[0].a[0];
    EXPECT_EQ(part.id, "/apps/part");
    // The CPU is spread over the whole minute, about 16.7, as the app used none while it was away.
    EXPECT_NEAR(part.cpu, 50.0 * 20 / 60, 1e-9);
    // Memory is averaged over the ten samples that had the app: nine of 100 MB and one of 150 MB
    // make 105 MB. Counting its absence as 0 would give 35 MB.
    EXPECT_EQ(part.memory, 105'000'000u);
    EXPECT_EQ(part.peakMemory, 150'000'000u);
    EXPECT_EQ(b[0].a[1].memory, 500u);
}

TEST(AppHistoryRecording, WritesAMinuteOnlyWhenItSawAnApp) {
    Harness h;
    h.at(local(2026, 3, 11, 10, 0, 0), {});
    h.at(local(2026, 3, 11, 10, 1, 0), {app("idle", 0)});
    // Closes 10:01 and opens 10:02, which is still open when the file is read.
    h.at(local(2026, 3, 11, 10, 2, 0), {});
    auto b = h.buckets("2026-03-11");
    ASSERT_EQ(b.size(), 1u) << "the empty minute 10:00 has no line";
    EXPECT_EQ(b[0].t, local(2026, 3, 11, 10, 1));
    EXPECT_EQ(ids(b[0].a), std::vector<std::string>{"/apps/idle"}) << "kept through memory";
}

TEST(AppHistoryRecording, AMinuteClosingAfterMidnightGoesToItsOwnDay) {
    Harness h;
    h.at(local(2026, 3, 10, 23, 59, 59), {app("a", 5)});
    // Closes 23:59 and opens 0:00. The file is chosen by the start of the minute, not by the time
    // at which it closes or by the store's clock.
    h.at(local(2026, 3, 11, 0, 0, 1), {app("a", 5)});
    h.at(local(2026, 3, 11, 0, 1, 0), {app("a", 5)});
    auto before = h.buckets("2026-03-10");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].t, local(2026, 3, 10, 23, 59));
    auto after = h.buckets("2026-03-11");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].t, local(2026, 3, 11, 0, 0));
}

TEST(AppHistoryRecording, AnAppWithAFigureThatIsNotFiniteIsLeftOutOfItsMinuteOnly) {
    Harness h;
    AppUsage broken = app("broken", std::numeric_limits<double>::quiet_NaN());
    h.at(local(2026, 3, 11, 10, 0, 0), {app("fine", 5), broken});
    // The same app returns with a finite figure, which shows that leaving it out does not carry
    // over to the next minute.
    h.at(local(2026, 3, 11, 10, 1, 0), {app("fine", 5), app("broken", 7)});
    h.at(local(2026, 3, 11, 10, 2, 0), {});
    auto b = h.buckets("2026-03-11");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(ids(b[0].a), std::vector<std::string>{"/apps/fine"});
    EXPECT_EQ(ids(b[1].a), (std::vector<std::string>{"/apps/broken", "/apps/fine"}));
}

TEST(AppHistoryRecording, AnAppendAfterATornLineStartsOnALineOfItsOwn) {
    Harness h;
    fs::create_directories(h.folder());
    // Half of this line, without a newline, forms the torn end of the file. A new minute written
    // straight after it would join the fragment, and neither could be parsed.
    const std::string good = *encodeJson(
        AppBucket{.t = local(2026, 3, 11, 9, 0), .d = 60, .a = {sample("/apps/old", 1)}},
        DateForm::secondsSince1970);
    ASSERT_TRUE(writeFileAtomically(h.folder() / "2026-03-11.jsonl",
                                    good + "\n" + good.substr(0, good.size() / 2)));
    h.at(local(2026, 3, 11, 10, 0, 0), {app("a", 5)});
    h.at(local(2026, 3, 11, 10, 1, 0), {});
    auto b = h.buckets("2026-03-11");
    // The torn half is skipped when reading, while the lines before and after it survive.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].t, local(2026, 3, 11, 9, 0));
    EXPECT_EQ(b[1].t, local(2026, 3, 11, 10, 0));
}

TEST(AppHistoryRecording, AnAppListedTwiceIsAddedUp) {
    Harness h;
    h.at(local(2026, 3, 11, 10, 0, 0), {app("a", 5), app("a", 7)});
    // The minute is still open here: the recent averages come from the snapshots held in memory
    // and do not wait for a line to be written.
    EXPECT_EQ(h.store.recentAverages(AppHistoryStore::RecentFigure::cpu, 120),
              (std::map<std::string, double>{{"/apps/a", 12}}));
    h.at(local(2026, 3, 11, 10, 1, 0), {});
    auto b = h.buckets("2026-03-11");
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].a.size(), 1u);
    EXPECT_NEAR(b[0].a[0].cpu, 12, 1e-9);
}

TEST(AppHistoryRecording, TopSamplesKeepTheLeadersOfEachFigureByCpu) {
    // Per figure, limit / 3 leaders qualify (3 below 9); memory leaders qualify even at 0.
    std::vector<AppSample> list{
        sample("cpu1", 90),        sample("cpu2", 80),
        sample("cpu3", 70),        sample("cpu4", 60),
        sample("energy", 1, 50),   sample("writer", 0, 0, 9e6),
        sample("net", 0, 0, 0, 5), sample("mem", 0, 0, 0, 0, 1 << 30),
        sample("nothing", 0),
    };
    // 8 / 3 is 2, raised to 3. Memory has one real leader, and its other two places go to cpu1 and
    // cpu2, the first of those tied at 0. Apps with equal CPU keep their order in the list.
    EXPECT_EQ(ids(AppHistoryStore::topSamples(list, 8)),
              (std::vector<std::string>{"cpu1", "cpu2", "cpu3", "energy", "writer", "net", "mem"}))
        << "cpu4 is fourth in CPU and ties at 0 in memory behind earlier apps";
    // Seven apps qualify here as well, but the limit keeps the three with the highest CPU, so a
    // leader in energy or memory can be cut.
    EXPECT_EQ(ids(AppHistoryStore::topSamples(list, 3)),
              (std::vector<std::string>{"cpu1", "cpu2", "cpu3"}));
    EXPECT_TRUE(AppHistoryStore::topSamples(list, 0).empty());

    // 40 apps busy on every figure: 5 per figure (overlaps counted once) and memory; the 15
    // with the highest CPU are kept, highest first, equal CPU in list order.
    std::vector<AppSample> many;
    // CPU and network fall with i while energy and writes rise, so they have opposite leaders. The
    // factor 7 shares no divisor with 40, which gives each of these apps a different memory
    // figure.
    for (int i = 0; i < 40; ++i)
        many.push_back(sample("app" + std::to_string(i), 100 - i, i, 2.0 * i, 40.0 - i,
                              static_cast<std::uint64_t>(1000 + (i * 7) % 40)));
    many.push_back(sample("tie", 100));
    auto kept = AppHistoryStore::topSamples(many, 15);
    // CPU brings app0 to app3 and "tie", network adds app4, energy and writes add app35 to app39,
    // and memory adds app5, app11, app17, app28 and app34. That makes 16, so the one with the
    // lowest CPU, app39 at 61, has to go.
    ASSERT_EQ(kept.size(), 15u);
    EXPECT_EQ(kept[0].id, "app0");
    EXPECT_EQ(kept[1].id, "tie");
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_GE(kept[i - 1].cpu, kept[i].cpu);
    // app35..app39 lead energy and writes but have the lowest CPU: cut by the limit.
    for (const auto& s : kept)
        EXPECT_NE(s.id, "app39");
}

TEST(AppHistoryRecording, RecentFiguresCoverTheLastThreeMinutes) {
    Harness h;
    const Time start = local(2026, 3, 11, 10, 0);
    EXPECT_EQ(h.store.recentSpan(), 0);
    EXPECT_TRUE(h.store.recentAverages(AppHistoryStore::RecentFigure::cpu, 120).empty());
    h.at(start, {app("a", 90)});
    EXPECT_EQ(h.store.recentSpan(), 0) << "one entry spans nothing";

    AppUsage writer = app("w", 0);
    writer.diskWrite = 300;
    h.at(plusSeconds(start, 60), {app("a", 60)});
    h.at(plusSeconds(start, 120), {app("a", 60), writer});
    h.at(plusSeconds(start, 180), {app("a", 60), app("b", 30)});
    // The entry at 0 s is exactly 180 s old and still counts.
    EXPECT_EQ(h.store.recentSpan(), 180);
    // A window of 120 s takes the entries at 60, 120 and 180 s.
    auto cpu = h.store.recentAverages(AppHistoryStore::RecentFigure::cpu, 120);
    // The 90 recorded at 0 s lies outside the window; with it the mean would be 67.5.
    EXPECT_DOUBLE_EQ(cpu["/apps/a"], 60);
    // An app missing from an entry counts as 0 there: 30 over three entries gives 10.
    EXPECT_DOUBLE_EQ(cpu["/apps/b"], 10);
    auto disk = h.store.recentAverages(AppHistoryStore::RecentFigure::disk, 120);
    EXPECT_DOUBLE_EQ(disk["/apps/w"], 100);
    // At 190 s the entry at 0 s is more than 180 s old and gone.
    h.at(plusSeconds(start, 190), {});
    // The oldest entry left is the one at 60 s, and 190 - 60 is 130. The empty snapshot counts as
    // an entry too.
    EXPECT_EQ(h.store.recentSpan(), 130);
}
