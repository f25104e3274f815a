/*
 * Checks, character by character, the plain text that the command line tool prints. The snapshots,
 * ports and agents come from a JSON fixture or are built by hand, go through the formatting
 * functions, and are mostly split into lines for comparison, so a changed space or rounding rule
 * fails a test. The cell, bar, sorting and cutting rules are tested by themselves first, and the
 * tables and the summary then show them combined. The locale test changes the environment of the
 * whole process and has to put it back for the tests after it.
 */
#include "cli/TextOutput.h"

#include "model/AppOrder.h"
#include "model/JsonCodec.h"
#include "model/Text.h"
#include "support/TempDataHome.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;

namespace {

// Uses EXPECT because ASSERT needs a function returning void. If decoding fails, the test is
// marked failed and carries on with an empty snapshot instead of dereferencing an empty optional.
SharedSnapshot fixture() {
    auto shared = decodeJson<SharedSnapshot>(test::readFixture("tavry/snapshot.json"));
    EXPECT_TRUE(shared.has_value());
    return shared.value_or(SharedSnapshot{});
}

// Splits at each newline and keeps blank lines, but a newline at the very end adds no empty last
// element: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    // Text after the last newline still counts as a line, so output that lacks its final newline
    // is not lost from the comparison.
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// The id has to be built before the name is moved from. The single pid makes the app count as one
// process in the tables.
AppUsage app(std::string name, double cpu, std::uint64_t memory = 0) {
    AppUsage a;
    a.id = "/usr/bin/" + name;
    a.name = std::move(name);
    a.cpu = cpu;
    a.memory = memory;
    a.pids = {1};
    return a;
}

} // namespace

TEST(TextOutput, UsageTextAlignsDescriptionsAtColumn30) {
    auto text = lines(usageText());
    ASSERT_EQ(text.size(), 8u);
    EXPECT_EQ(text[0], "tavry \u2014 your computer's vitals (from the Vellicor app)");
    EXPECT_EQ(text[1], "");
    for (size_t i : {2u, 4u, 5u, 6u, 7u}) {
        // 29 characters of command, then the description at the 30th.
        EXPECT_EQ(text[i][28], ' ') << text[i];
        EXPECT_NE(text[i][29], ' ') << text[i];
    }
    EXPECT_EQ(text[3], "  tavry apps [-n 15] [--sort cpu|memory|energy|disk|network]");
}

TEST(TextOutput, FitCellCutsAndPadsByUserPerceivedCharacters) {
    // Width counts graphemes, not bytes or code points. Text that is too long gives up one more
    // character for the ellipsis: six letters in a width of 5 become four and "…", whichever way
    // the cell is aligned. An emoji with its skin tone modifier is one character, so with "!" it
    // fills 2 of 3 places.
    const std::tuple<std::string, size_t, Align, std::string> cases[] = {
        {"abc", 5, Align::left, "abc  "},
        {"abc", 5, Align::right, "  abc"},
        {"abcde", 5, Align::left, "abcde"},
        {"abcdef", 5, Align::left, "abcd\u2026"},
        {"abcdef", 5, Align::right, "abcd\u2026"},
        {"", 3, Align::left, "   "},
        {"cafe\xCC\x81", 5, Align::left, "cafe\xCC\x81 "}, // combining accent counts once
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 3, Align::right,
         " \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, Align::left, "\xE6\x97\xA5\u2026"},
        {std::string(31, 'x'), 30, Align::left, std::string(29, 'x') + "\u2026"},
        {std::string(30, 'x'), 30, Align::left, std::string(30, 'x')},
    };
    for (const auto& [text, width, align, cell] : cases) {
        EXPECT_EQ(fitCell(text, width, align), cell) << text;
        EXPECT_EQ(graphemeCount(fitCell(text, width, align)), width) << text;
    }
}

TEST(TextOutput, MeterBarRoundsHalvesUpAndClamps) {
    auto bar = [](int filled, int width) {
        std::string s;
        for (int i = 0; i < width; ++i)
            s += i < filled ? "\u2588" : "\u2591";
        return s;
    };
    // The bar fills width times fraction, rounded: 20 × 0.024 = 0.48 gives no block, 20 × 0.025 =
    // 0.5 gives one, and 10 × 0.55 = 5.5 gives six. Fractions outside 0 to 1 are clamped, and NaN
    // draws an empty bar.
    const std::tuple<int, double, std::string> cases[] = {
        {20, 0.125, bar(3, 20)}, // 2.5 rounds away from zero, not to the even 2
        {20, 0.0, bar(0, 20)},   {20, 1.0, bar(20, 20)},         {20, 1.7, bar(20, 20)},
        {20, -0.3, bar(0, 20)},  {20, std::nan(""), bar(0, 20)}, {20, 0.024, bar(0, 20)},
        {20, 0.025, bar(1, 20)}, {10, 0.55, bar(6, 10)},
    };
    for (const auto& [width, fraction, text] : cases)
        EXPECT_EQ(meterBar(width, fraction), text) << fraction;
}

TEST(TextOutput, SortAppsIsStableAndDescendingByKey) {
    // The equal values are deliberate: b and d tie on CPU at 9, a and c at 5, and a and b tie on
    // memory at 10. Tied apps must keep the order of this list, hence "bdac" and "cdab".
    std::vector<AppUsage> apps = {app("a", 5, 10), app("b", 9, 10), app("c", 5, 30),
                                  app("d", 9, 20)};
    apps[0].diskRead = 100;
    // Disk orders by reads and writes together. By reads alone a (100) would come before c (60),
    // but c's sum of 110 puts it first.
    apps[2].diskWrite = 50;
    apps[2].diskRead = 60; // c: 110 in all
    apps[3].netIn = 1;
    apps[1].energy = 2;
    auto order = [&](std::string_view key) {
        // Sorts a fresh copy for each key, since ties would otherwise show the order left by the
        // previous sort.
        auto sorted = apps;
        sortApps(sorted, key);
        std::string names;
        for (const auto& a : sorted)
            names += a.name;
        return names;
    };
    EXPECT_EQ(order("cpu"), "bdac");
    EXPECT_EQ(order("memory"), "cdab");
    EXPECT_EQ(order("disk"), "cabd");
    EXPECT_EQ(order("network"), "dabc");
    EXPECT_EQ(order("energy"), "bacd");
    EXPECT_EQ(order("Memory"), "bdac"); // an unknown key orders by CPU
}

TEST(TextOutput, TopAppsCutsToTheLimit) {
    std::vector<AppUsage> apps = {app("a", 1), app("b", 3), app("c", 2)};
    EXPECT_EQ(topApps(apps, "cpu", 2).size(), 2u);
    EXPECT_EQ(topApps(apps, "cpu", 2)[0].name, "b");
    EXPECT_EQ(topApps(apps, "cpu", 0).size(), 0u);
    EXPECT_EQ(topApps(apps, "cpu", 50).size(), 3u);
    // A negative limit gives an empty list; turned into an unsigned size it would let every app
    // through.
    EXPECT_EQ(topApps(apps, "cpu", -1).size(), 0u);
}

TEST(TextOutput, AppsTableColumns) {
    auto shared = fixture();
    auto table = lines(appsTable(topApps(shared.snapshot.apps, "cpu", 15)));
    const std::vector<std::string> expected = {
        "APP                                 CPU     MEMORY   ENERGY        DISK         NET  "
        "PROCS",
        "Firefox                             45%     2.0 GB        -    3.0 KB/s    513 KB/s      "
        "3",
        "Code                                12%     3.0 GB    0.1 W           -           -      "
        "2",
        "A name that is much longer th\u2026     9.9%     100 MB    1.2 W   10.0 MB/s           -  "
        "    1",
        "Exactly thirty characters app!     0.5%    50.0 MB        -           -           -      "
        "1",
        "python3                            0.5%     200 MB        -           -    8.0 KB/s      "
        "2",
    };
    EXPECT_EQ(table, expected);
    // Counts graphemes because the ellipsis takes three bytes in UTF-8, so size() would differ
    // between rows that look equally wide.
    for (const auto& line : table)
        EXPECT_EQ(graphemeCount(line), 90u) << line;
    // Without apps the header row is still printed, ending in a newline.
    EXPECT_EQ(appsTable({}), expected[0] + "\n");
}

TEST(TextOutput, AppsTableKeepsControlCharactersOutOfTheTerminal) {
    // ESC ] 0 ; text BEL is the sequence that sets a terminal's window title. Each control
    // character must turn into one U+FFFD, which keeps the name readable and the row at 90
    // characters.
    auto evil = app("x\x1b]0;owned\x07y", 1);
    auto row = lines(appsTable({evil}))[1];
    EXPECT_EQ(row.find('\x1b'), std::string::npos);
    EXPECT_EQ(row.find('\x07'), std::string::npos);
    EXPECT_TRUE(row.starts_with("x\uFFFD]0;owned\uFFFDy ")) << row;
    EXPECT_EQ(graphemeCount(row), 90u);
}

// The tests run with TZ=UTC and LC_ALL=C (see tests/CMakeLists.txt), so the header's time is
// the POSIX locale's time of day ("%X") in UTC.
TEST(TextOutput, SummaryOfAFullSnapshot) {
    auto shared = fixture();
    auto text = lines(summaryText(shared.snapshot, false));
    // Bars are drawn from the exact fraction, not from the printed percentage: CPU and GPU both
    // read 42%, yet CPU has nine blocks, which takes at least 0.425, and GPU eight. For memory, 9
    // of 16 GB is 0.5625, times 20 is 11.25, so eleven blocks.
    const std::vector<std::string> head = {
        "Vellicor \u2014 09:15:00",
        "CPU      \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2591\u2591\u2591\u2591"
        "\u2591\u2591\u2591\u2591\u2591\u2591\u2591 42%   load 2.50 1.75 1.12",
        "Memory   \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2591\u2591"
        "\u2591\u2591\u2591\u2591\u2591\u2591\u2591 9.0 GB / 16.0 GB   pressure warning   swap "
        "512 MB",
        "GPU      \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2591\u2591\u2591\u2591\u2591"
        "\u2591\u2591\u2591\u2591\u2591\u2591\u2591 42%",
        "Network  \u2193 2.0 MB/s   \u2191 0 KB/s",
        "Disk     read 1.0 MB/s   write 0 KB/s", // 1023 B/s is "0 KB/s" here, "-" in the table
        "Battery  \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
        "\u2588\u2588\u2588\u2591\u2591\u2591\u2591 80%   on AC   power 12.3 W   health 95%, 120 "
        "cycles",
        "Thermal  CPU 55\u00B0C  GPU \u2014C  nominal  fans 1200 rpm, off",
        "",
    };
    // Six more lines follow the head: the table's header row and the fixture's five apps. This
    // must be an ASSERT, because the range and indexes below would run past the end of a shorter
    // text.
    ASSERT_EQ(text.size(), head.size() + 6);
    EXPECT_EQ(std::vector<std::string>(text.begin(), text.begin() + head.size()), head);
    EXPECT_EQ(text[head.size()].substr(0, 3), "APP");
    EXPECT_EQ(text[head.size() + 1].substr(0, 7), "Firefox");
}

// The header's time follows LC_TIME of the environment (here a 12-hour locale built for the
// test), as `date +%X` does; a locale that is not installed leaves the POSIX form.
TEST(TextOutput, SummaryHeaderTimeFollowsTheEnvironmentsLocale) {
    Snapshot s;
    s.date = timeFromSecondsSince1970(1797541296); // 21:01:36 UTC
    // Renders the summary anew on each call, so it sees the environment as it is at that moment.
    auto header = [&] { return lines(summaryText(s, false)).front(); };
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vellicor-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cmd =
        "localedef -i en_US -f UTF-8 '" + (dir / "en_US.UTF-8").string() + "' >/dev/null 2>&1";
    // Comes before the environment is changed, so that stopping here leaves the locale settings as
    // they were. The checks after it are EXPECTs, so the clean-up at the end runs even when one
    // fails.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef could not build en_US.UTF-8";
    ::setenv("LOCPATH", dir.c_str(), 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(header(), "Vellicor \u2014 09:01:36 PM");
    ::setenv("LC_ALL", "xx_NONE.UTF-8", 1);
    EXPECT_EQ(header(), "Vellicor \u2014 21:01:36");
    ::setenv("LC_ALL", "C", 1);
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
}

TEST(TextOutput, SummaryOfABareSnapshot) {
    Snapshot s;
    s.date = timeFromSecondsSince1970(1797501696); // 10:01:36 UTC
    s.cpu.user = 0.9;
    s.cpu.system = 0.5; // more than the whole machine: shown as 100%
    // Level 4 is printed as "critical". The totals stay at zero, so the memory bar must come out
    // empty despite having nothing to divide by.
    s.memory.pressureLevel = 4;
    // A thermal state without any temperature or fan does not bring up the Thermal line; it
    // appears, in lower case, once a fan is added below.
    s.sensors.thermalState = "Serious";
    auto text = lines(summaryText(s, false));
    const std::string empty20 = [] {
        std::string b;
        for (int i = 0; i < 20; ++i)
            b += "\u2591";
        return b;
    }();
    std::string full20;
    for (int i = 0; i < 20; ++i)
        full20 += "\u2588";
    const std::vector<std::string> expected = {
        "Vellicor \u2014 10:01:36",
        "CPU      " + full20 + " 100%   load 0.00 0.00 0.00",
        "Memory   " + empty20 + " 0 B / 0 B   pressure critical   swap 0 B",
        "Network  \u2193 0 KB/s   \u2191 0 KB/s",
        "Disk     read 0 KB/s   write 0 KB/s",
        "",
        "APP                                 CPU     MEMORY   ENERGY        DISK         NET  "
        "PROCS",
    };
    EXPECT_EQ(text, expected); // no GPU, battery or thermal line without readings

    // One fan is enough for the Thermal line, with dashes for the missing temperatures. Its 0.4 is
    // shown as "off", not as "0 rpm".
    s.sensors.fans = {FanStats{0, 0.4, 0, 0}};
    s.battery = BatteryStats{};
    s.battery->isCharging = true;
    text = lines(summaryText(s, false));
    EXPECT_EQ(text[5],
              "Battery  " + empty20 + " 0%   charging   power \u2014   health 100%, 0 cycles");
    EXPECT_EQ(text[6], "Thermal  CPU \u2014C  GPU \u2014C  serious  fans off");
}

TEST(TextOutput, SummaryWithJsonAppsPrintsTheEightBusiestAsJson) {
    auto shared = fixture();
    // Five apps from the fixture and these six make eleven, enough to show the cut to eight. At
    // 0.1 they rank below the fixture's apps.
    for (int i = 0; i < 6; ++i)
        shared.snapshot.apps.push_back(app("extra" + std::to_string(i), 0.1));
    auto text = summaryText(shared.snapshot, true);
    // The JSON begins after the first blank line, which ends the summary's head.
    auto json = text.substr(text.find("\n\n") + 2);
    auto apps = decodeJson<std::vector<AppUsage>>(json);
    ASSERT_TRUE(apps.has_value()) << json;
    ASSERT_EQ(apps->size(), 8u);
    EXPECT_EQ((*apps)[0].name, "Firefox");
    EXPECT_EQ(text.find("APP "), std::string::npos);
}

TEST(TextOutput, PortsTable) {
    auto shared = fixture();
    shared.ports.push_back(ListeningPort{42, 5173, "::1", "a-very-long-command-name-indeed",
                                         "/home/dev/x", "project-name-longer-than-22", false});
    // Rows keep the order of the list, so 5173 stays last. A missing project is "-". Cut cells
    // fill their columns of 22 and 18 completely, leaving no gap before the next one.
    const std::vector<std::string> expected = {
        "PORT    PROJECT               COMMAND           PID     STATE",
        "3000    shop                  node              201     busy",
        "8080    -                     python3           501     idle",
        "5173    project-name-longer-t\u2026a-very-long-comma\u2026"
        "42      busy",
    };
    EXPECT_EQ(lines(portsText(shared.ports)), expected);
    EXPECT_EQ(portsText({}), "Nothing of yours is listening on a port.\n");
}

TEST(TextOutput, AgentsListShowsTenChildrenAndTheHomeAsTilde) {
    auto shared = fixture();
    auto text = lines(agentsText(shared.agents, "/home/dev"));
    ASSERT_EQ(text.size(), 12u); // session, 10 of its 12 children, the second session
    EXPECT_EQ(text[0],
              "Claude Code  pid 900  ~/projects/shop  16% CPU  600 MB  12 child processes");
    EXPECT_EQ(text[1], "   1000    node worker.js --id 0");
    EXPECT_EQ(text[10], "   1009    node worker.js --id 9");
    EXPECT_EQ(text[11], "Codex  pid 950  ?  0.2% CPU  80.0 MB  0 child processes");

    // Only a whole leading folder name is abbreviated.
    EXPECT_EQ(lines(agentsText(shared.agents, "/home/de"))[0].substr(0, 37),
              "Claude Code  pid 900  /home/dev/proje");
    EXPECT_EQ(lines(agentsText(shared.agents, "/home/dev/projects/shop/"))[0].substr(0, 25),
              "Claude Code  pid 900  ~  ");
    EXPECT_EQ(agentsText({}, "/home/dev"), "No coding agents running.\n");
}

TEST(TextOutput, StalenessWarningAfterSixtySeconds) {
    const Time date = timeFromSecondsSince1970(1000000);
    using std::chrono::milliseconds;
    // The limit is compared in milliseconds, while the printed age drops the fraction: 60001 ms
    // already warns but reads 60s, and 3600999 ms reads 3600s.
    const std::pair<milliseconds, std::string> cases[] = {
        {milliseconds(0), ""},
        {milliseconds(60000), ""}, // exactly 60 s: no note
        {milliseconds(60001), "Note: these figures are from 60s ago \u2014 is Vellicor running?\n"},
        {milliseconds(61000), "Note: these figures are from 61s ago \u2014 is Vellicor running?\n"},
        {milliseconds(3600999),
         "Note: these figures are from 3600s ago \u2014 is Vellicor running?\n"},
        {milliseconds(-5000), ""}, // a date in the future
    };
    for (const auto& [age, note] : cases)
        EXPECT_EQ(stalenessWarning(date, date + age), note) << age.count();
}
