/*
 * Runs scanArguments over a table of command lines and compares the five fields of its result.
 * Each row holds the arguments and the outcome expected from them, so a new rule needs just a new
 * row. Faulty input has a fixed outcome too: a missing or unreadable value leaves the default in
 * place.
 */
#include "cli/Arguments.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(Arguments, CommandWordOptionsAndDefaults) {
    struct Case {
        std::vector<std::string> args;
        std::string command;
        std::int64_t count;
        std::string sortKey;
        bool json;
        bool help;
    };
    // The command is the first word that is not an option, a known sort key or an integer; a word
    // is not passed over for being an option's value. So in `--sort size apps` the word size is
    // both sort key and command, while in `-n 3 apps` the 3 is skipped as an integer.
    const Case cases[] = {
        {{}, "summary", 15, "cpu", false, false},
        {{"summary"}, "summary", 15, "cpu", false, false},
        {{"bogus"}, "bogus", 15, "cpu", false, false},    // an unknown word prints the summary
        {{"Apps"}, "Apps", 15, "cpu", false, false},      // case matters
        {{"memory"}, "summary", 15, "cpu", false, false}, // a sort key is never the command
        {{"-n", "3", "apps"}, "apps", 3, "cpu", false, false},
        {{"apps", "-n", "3"}, "apps", 3, "cpu", false, false},
        {{"42"}, "summary", 15, "cpu", false, false}, // an integer is never the command
        {{"+7", "-8", "ports"}, "ports", 15, "cpu", false, false},
        {{"apps", "--sort", "memory"}, "apps", 15, "memory", false, false},
        {{"apps", "--sort", "Memory"}, "apps", 15, "Memory", false, false}, // sorts by CPU
        {{"--sort", "size", "apps"}, "size", 15, "size", false, false},     // "apps" not seen
        {{"apps", "--sort"}, "apps", 15, "cpu", false, false},
        {{"apps", "-n"}, "apps", 15, "cpu", false, false},
        {{"apps", "-n", "many"}, "apps", 15, "cpu", false, false},
        {{"apps", "-n", "--json"}, "apps", 15, "cpu", true, false}, // value taken as is
        {{"apps", "-n", "0"}, "apps", 0, "cpu", false, false},
        {{"apps", "-n", "-4"}, "apps", 0, "cpu", false, false}, // never negative
        {{"apps", "-n", "1e3"}, "apps", 15, "cpu", false, false},
        {{"apps", "-n", "3", "-n", "5"}, "apps", 3, "cpu", false, false}, // the first counts
        {{"--json", "ports"}, "ports", 15, "cpu", true, false},
        {{"summary", "--help"}, "summary", 15, "cpu", false, true},
        {{"help", "--json"}, "help", 15, "cpu", true, true},
        {{"-h"}, "summary", 15, "cpu", false, true},
        {{"watch", "--json"}, "watch", 15, "cpu", true, false},
    };
    for (const auto& c : cases) {
        // The joined arguments name the failing row, since the checks below are the same for each.
        std::string label;
        for (const auto& a : c.args)
            label += a + " ";
        Arguments a = scanArguments(c.args);
        EXPECT_EQ(a.command, c.command) << label;
        EXPECT_EQ(a.count, c.count) << label;
        EXPECT_EQ(a.sortKey, c.sortKey) << label;
        EXPECT_EQ(a.json, c.json) << label;
        EXPECT_EQ(a.help, c.help) << label;
    }
}
