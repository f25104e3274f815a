/*
 * Exercises the reading side of the app history: loading day files, parsing their lines, and
 * deriving totals, series and leak suspects from the buckets. Helpers build samples and buckets in
 * memory; a test either hands these straight to the static functions or encodes them as one JSON
 * object per line in a temporary folder that a store then loads. Each store gets its folder, clock
 * and sampling interval as callbacks, so the tests fix "now" themselves. Work queued on the writer
 * is waited for with an empty sync before a test looks at the disk.
 */
#include "model/JsonCodec.h"
#include "model/SharedFolder.h"
#include "sampling/history/AppHistoryStore.h"
#include "tests/sampling/history/HistorySupport.h"

using namespace vellicor;
using namespace vellicor::testing;

namespace {

// Decimal units, unlike the 512 MiB limit of 536'870'912 bytes used below: 400 * MB lies under it
// and 1 * GB above it.
constexpr std::uint64_t MB = 1'000'000;
constexpr std::uint64_t GB = 1'000'000'000;

// The disk and network figures are fixed at 1, 2 and 3, so a sum over n buckets of one app must
// come to n, 2n and 3n. The peak equals the memory, so a peak over several buckets is the largest
// memory given.
AppSample sample(std::string id, double c, std::uint64_t m, double e = 0) {
    return AppSample{.id = id,
                     .name = "name of " + id,
                     .cpu = c,
                     .memory = m,
                     .peakMemory = m,
                     .energy = e,
                     .diskRead = 1,
                     .diskWrite = 2,
                     .network = 3};
}

AppBucket bucket(Time t, double d, std::vector<AppSample> a) {
    return AppBucket{.t = t, .d = d, .a = std::move(a)};
}

// Each bucket ends with its own newline, so the results can be joined with raw text and still hold
// one object per line.
std::string lines(const std::vector<AppBucket>& buckets) {
    std::string out;
    for (const auto& b : buckets)
        out += *encodeJson(b, DateForm::secondsSince1970) + "\n";
    return out;
}

// `count` minute buckets of one app from `start`, memory from `from` rising evenly by `rise`.
std::vector<AppBucket> rising(Time start, int count, double from, double rise) {
    // `count` must be at least 2, because the rise is divided by count - 1. The last bucket then
    // reaches exactly `from + rise`: 61 buckets rising by 1 GB grow about 16.7 MB a minute, and
    // their first and last starts lie 3600 seconds apart.
    std::vector<AppBucket> out;
    for (int i = 0; i < count; ++i)
        out.push_back(bucket(
            plusSeconds(start, 60.0 * i), 60,
            {sample("leaky", 1, static_cast<std::uint64_t>(from + rise * i / (count - 1)))}));
    return out;
}

} // namespace

// The CPU figures 1 to 6 serve as labels, so the list that comes back names the buckets that were
// read and their order across the two files.
TEST(AppHistoryQueries, LoadReadsTheDaysFromSinceToTodayAndDropsEarlierLines) {
    TempFolder temp;
    SerialQueue writer{"test-history"};
    AppHistoryStore store(
        temp.folderURL("AppHistory"), [] { return local(2026, 3, 11, 12, 0); }, [] { return 2.0; },
        writer);
    const fs::path folder = temp.path / "AppHistory";
    // No minute is recorded here, so the test has to make the folder before it can put day files
    // in it.
    fs::create_directories(folder);
    writeFileAtomically(folder / "2026-03-10.jsonl",
                        lines({bucket(local(2026, 3, 10, 22, 59), 60, {sample("a", 1, 1)}),
                               bucket(local(2026, 3, 10, 23, 30), 60, {sample("a", 2, 1)})}));
    writeFileAtomically(folder / "2026-03-11.jsonl",
                        lines({bucket(local(2026, 3, 11, 10, 29), 60, {sample("a", 3, 1)}),
                               bucket(local(2026, 3, 11, 10, 30), 60, {sample("a", 4, 1)}),
                               bucket(local(2026, 3, 11, 11, 0), 60, {sample("a", 5, 1)})}));
    writeFileAtomically(folder / "2026-03-12.jsonl",
                        lines({bucket(local(2026, 3, 12, 1, 0), 60, {sample("a", 6, 1)})}));

    auto cpus = [&](Time since) {
        std::vector<double> out;
        for (const auto& p : AppHistoryStore::series(store.load(since), "a"))
            out.push_back(p.cpu);
        return out;
    };
    // The start is inclusive: the bucket at 10:30 is kept and the one at 10:29 is dropped.
    EXPECT_EQ(cpus(local(2026, 3, 11, 10, 30)), (std::vector<double>{4, 5}));
    // Starting the evening before joins two files. 22:59 falls before the start, and the file of
    // 12 March stays unread because the store's clock stands at noon on the 11th.
    EXPECT_EQ(cpus(local(2026, 3, 10, 23, 0)), (std::vector<double>{2, 3, 4, 5}));
    // The bucket at 1:00 on the 12th is later than this start, so what keeps it out is the clock
    // and not the comparison with `since`.
    EXPECT_TRUE(cpus(local(2026, 3, 12, 0, 30)).empty()) << "a start after now reads nothing";
}

TEST(AppHistoryQueries, ReadingNeverCreatesTheFolderTheFirstMinuteWrittenDoes) {
    // A store over the shared folder, as the app makes it, over this test program's data folder.
    SerialQueue writer{"test-history"};
    const fs::path folder = sharedFolderURL() / "AppHistory";
    // A folder left by an earlier run would make the check below fail without any read having
    // created it.
    fs::remove_all(folder);
    AppHistoryStore shared([folder] { return folder; }, [] { return now(); }, [] { return 2.0; },
                           writer);
    EXPECT_TRUE(shared.load(now() - std::chrono::hours(6)).empty());
    EXPECT_FALSE(fs::exists(folder));

    TempFolder temp;
    // Two levels are missing here, so the checks show that neither the folder nor its parent is
    // made by reading, and that the first write makes both.
    const fs::path missing = temp.path / "data" / "AppHistory";
    AppHistoryStore store([missing] { return missing; }, [] { return local(2026, 3, 11, 12, 0); },
                          [] { return 2.0; }, writer);
    EXPECT_TRUE(store.load(local(2026, 3, 1)).empty());
    store.maintain(30);
    // The empty task runs after whatever is already queued, so the check that follows also covers
    // work that `maintain` may have left to the writer.
    writer.sync([] {});
    EXPECT_FALSE(fs::exists(temp.path / "data"));

    store.record(snapshotAt(local(2026, 3, 11, 10, 0), {app("a", 50)}));
    store.record(snapshotAt(local(2026, 3, 11, 10, 1))); // closes the minute
    writer.sync([] {});
    // The created folder is open to its owner alone: read, write and enter, with no bits for group
    // or others.
    EXPECT_EQ(fs::status(missing).permissions(), fs::perms::owner_all);
    EXPECT_EQ(store.load(local(2026, 3, 11)).size(), 1u);
}

TEST(AppHistoryQueries, DamagedLinesAreSkippedAndTheRestKept) {
    // The fixture holds, between two good minutes: a line cut in the middle, one without "x",
    // a text for a number, a number JSON cannot hold, a fraction and a negative number for the
    // whole-number memory, a null name, an empty line, and a name that is not UTF-8.
    auto buckets = AppHistoryStore::parseDay(fixture("damaged.jsonl"));
    ASSERT_EQ(buckets.size(), 2u);
    // The count of apps shows that the first good minute came through whole and was not merged
    // with the damaged lines after it.
    EXPECT_EQ(buckets[0].a.size(), 2u);
    EXPECT_EQ(buckets[1].a[0].id, "/apps/app2");
    EXPECT_TRUE(AppHistoryStore::parseDay("").empty());
    EXPECT_TRUE(AppHistoryStore::parseDay("\n\n").empty());
}

// For app a, 50 % over 60 s gives 30 CPU seconds and 10 % over 3600 s gives 360, together 390. The
// bucket without apps adds no entry.
TEST(AppHistoryQueries, TotalsWeighBucketsByTheirLength) {
    const Time t = local(2026, 3, 11, 10, 0);
    auto totals = AppHistoryStore::totals({
        bucket(t, 60, {sample("a", 50, 100 * MB, 7200)}),
        bucket(t, 3600, {sample("a", 10, 200 * MB)}),
        bucket(t, 60, {}),
        bucket(t, 60, {sample("b", 1, 5)}),
    });
    ASSERT_EQ(totals.size(), 2u);
    const AppTotals& a = totals[0];
    EXPECT_EQ(a.id, "a");
    EXPECT_EQ(a.name, "name of a");
    EXPECT_DOUBLE_EQ(a.cpuSeconds, 390);
    EXPECT_DOUBLE_EQ(a.minutesSeen, 61);
    // Memory is weighted by minutes, 1 against 60, so the mean is near 198 MB; a plain mean of the
    // two buckets would be 150 MB.
    EXPECT_EQ(a.avgMemory, (100 * MB * 1 + 200 * MB * 60) / 61);
    EXPECT_EQ(a.peakMemory, 200 * MB);
    // 7200 divided by 3600 gives 2 Wh. Energy is summed as an amount and not multiplied by the
    // bucket's length.
    EXPECT_DOUBLE_EQ(a.energyWh, 2);
    // Written amounts are summed in the same way: 2 from each of the two buckets, although one is
    // sixty times longer.
    EXPECT_DOUBLE_EQ(a.written, 4);
    EXPECT_EQ(totals[1].minutesSeen, 1);
}

TEST(AppHistoryQueries, SeriesHasAPointForEachBucketThatHoldsTheApp) {
    const Time t = local(2026, 3, 11, 10, 0);
    auto points = AppHistoryStore::series(
        {bucket(t, 60, {sample("a", 5, 10)}), bucket(plusSeconds(t, 60), 60, {sample("b", 5, 10)}),
         bucket(plusSeconds(t, 120), 60, {sample("b", 1, 1), sample("a", 7, 20)})},
        "a");
    ASSERT_EQ(points.size(), 2u);
    // The middle bucket holds just app b and leaves a gap, not a zero point, so the second point
    // carries the time of the third bucket.
    EXPECT_EQ(points[1].date, plusSeconds(t, 120));
    EXPECT_EQ(points[1].cpu, 7);
    EXPECT_EQ(points[1].memory, 20u);
}

TEST(AppHistoryQueries, LeakSuspectsNeedEnoughPointsAnHourAndSteadyGrowth) {
    const Time t = local(2026, 3, 11, 8, 0);
    // The span is measured from the first start to the last: 60 buckets reach 59 minutes and are
    // refused, 61 reach the full hour. The flat case shows that a growth of 0 does not count even
    // when the minimum is 0.
    struct Case {
        const char* what;
        std::vector<AppBucket> buckets;
        // Compared with the growth between the two end means, which is 55/60 of the whole rise for
        // 61 points. A rise of 400 MB counts as about 367 MB and one of 1 GB as about 917 MB.
        std::uint64_t minimumGrowth;
        bool suspect;
    } cases[] = {
        {"44 points", rising(t, 44, 1 * GB, 1 * GB), 0, false},
        {"45 points within an hour", rising(t, 45, 1 * GB, 1 * GB), 0, false},
        {"60 points within an hour", rising(t, 60, 1 * GB, 1 * GB), 0, false},
        {"61 points over an hour", rising(t, 61, 1 * GB, 1 * GB), 0, true},
        {"400 MB under 512 MiB", rising(t, 61, 1 * GB, 400 * MB), 536'870'912, false},
        {"400 MB with no minimum", rising(t, 61, 1 * GB, 400 * MB), 0, true},
        {"shrinking", rising(t, 61, 2 * GB, -1.0 * GB), 0, false},
        {"flat", rising(t, 61, 1 * GB, 0), 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppHistoryStore::leakSuspects(c.buckets, c.minimumGrowth).size(),
                  c.suspect ? 1u : 0u)
            << c.what;

    // Rising steadily by 1 GB over 61 minutes: the means of the first and last 6 points.
    auto buckets = rising(t, 61, 1 * GB, 1 * GB);
    auto suspects = AppHistoryStore::leakSuspects(buckets, 536'870'912);
    ASSERT_EQ(suspects.size(), 1u);
    double first = 0, last = 0;
    for (int i = 0; i < 6; ++i) {
        first += static_cast<double>(buckets[i].a[0].memory) / 6;
        last += static_cast<double>(buckets[55 + i].a[0].memory) / 6;
    }
    // Memory is held in whole bytes, so the mean may differ from this sum of doubles by a
    // fraction; one byte of slack covers that.
    EXPECT_NEAR(static_cast<double>(suspects[0].from), first, 1);
    EXPECT_NEAR(static_cast<double>(suspects[0].to), last, 1);
    EXPECT_DOUBLE_EQ(suspects[0].hours, 1);
    EXPECT_EQ(suspects[0].name, "name of leaky");
}

TEST(AppHistoryQueries, LeakSuspectsComeLargestGrowthFirst) {
    const Time t = local(2026, 3, 11, 8, 0);
    auto small = rising(t, 61, 1 * GB, 1 * GB);
    // Three times the rise of the other app over the same minutes, so both qualify and just the
    // size of the growth sets them apart.
    auto large = rising(t, 61, 1 * GB, 3 * GB);
    std::vector<AppBucket> both = small;
    for (std::size_t i = 0; i < both.size(); ++i) {
        AppSample s = large[i].a[0];
        s.id = "larger";
        // Added behind "leaky" in every bucket, so an answer in the order of the list would put it
        // second and fail.
        both[i].a.push_back(s);
    }
    auto suspects = AppHistoryStore::leakSuspects(both, 0);
    ASSERT_EQ(suspects.size(), 2u);
    EXPECT_EQ(suspects[0].id, "larger");
    EXPECT_EQ(suspects[1].id, "leaky");
}

// The page sums the apps while the files are decoded: the sums must be exactly those of the
// loaded buckets, with the buckets before `since` left out, an app read once as written and
// once with a memory written as 2.0 counted as one, and a second load reading the same again.
TEST(AppHistoryQueries, TotalsSummedWhileLoadingEqualTheLoadedBucketsTotals) {
    TempFolder temp;
    SerialQueue writer{"test-history"};
    AppHistoryStore store(
        temp.folderURL("AppHistory"), [] { return local(2026, 3, 11, 12, 0); }, [] { return 2.0; },
        writer);
    const fs::path folder = temp.path / "AppHistory";
    fs::create_directories(folder);
    // This day holds a bucket before `since`, one after it, a handwritten line whose memory is
    // 2.0, and a cut line that has to be skipped.
    writeFileAtomically(folder / "2026-03-10.jsonl",
                        lines({bucket(local(2026, 3, 10, 8, 0), 60, {sample("early", 9, 9)}),
                               bucket(local(2026, 3, 10, 23, 30), 60,
                                      {sample("a", 2.5, 3 * MB), sample("b", 0.1, 7)})}) +
                            R"({"t":1773215100,"d":3600,"a":[{"id":"a","n":"other name","c":1,)"
                            R"("m":2.0,"mx":5,"e":3,"r":1,"w":2,"x":3}]})"
                            "\n{\"t\":cut\n");
    writeFileAtomically(folder / "2026-03-11.jsonl",
                        lines({bucket(local(2026, 3, 11, 10, 0), 3600,
                                      {sample("b", 4, 2 * GB, 12), sample("a", 1e-7, 1)})}));

    const Time since = local(2026, 3, 10, 12, 0);
    const auto expected = AppHistoryStore::totals(store.load(since));
    // Apps a and b remain; "early" was seen only at 8:00, before the start at noon.
    ASSERT_EQ(expected.size(), 2u);
    for (int round = 0; round < 2; ++round) {
        const auto loaded = store.loadWithTotals(since);
        EXPECT_EQ(loaded.buckets, store.load(since));
        ASSERT_EQ(loaded.totals.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const AppTotals& got = loaded.totals[i];
            const AppTotals& want = expected[i];
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.name, want.name);
            // The doubles are compared exactly, here and below, so both paths have to add the same
            // figures in the same order. Figures such as 0.1 and 1e-7 let a different order show
            // in the last digits.
            EXPECT_EQ(got.cpuSeconds, want.cpuSeconds);
            EXPECT_EQ(got.energyWh, want.energyWh);
            EXPECT_EQ(got.avgMemory, want.avgMemory);
            EXPECT_EQ(got.peakMemory, want.peakMemory);
            EXPECT_EQ(got.read, want.read);
            EXPECT_EQ(got.written, want.written);
            EXPECT_EQ(got.network, want.network);
            EXPECT_EQ(got.minutesSeen, want.minutesSeen);
        }
    }
    EXPECT_EQ(expected[0].id, "a");
    EXPECT_EQ(expected[0].name, "name of a");
    // One minute, plus 3600 s from the handwritten line, plus 3600 s on the next day: 1 + 60 + 60.
    // The sum falls short if the line with 2.0 is dropped.
    EXPECT_DOUBLE_EQ(expected[0].minutesSeen, 121);
    EXPECT_EQ(expected[0].peakMemory, 3 * MB);
}
