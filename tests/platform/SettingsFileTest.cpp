/*
 * Exercises the JSON settings store on real files: where the file lies, what gets written, and how
 * unsuitable content is read. The fixture points XDG_CONFIG_HOME at a new folder before it asks
 * for the default location, so each test works on a file of its own. A read takes the stored value
 * if it has the right kind, else the registered default; registering a default does not write it.
 * A file that cannot be used stays as it is until the first write, which sets it aside under a
 * name ending in .bad and starts a new one.
 */
#include "platform/SettingsFile.h"

#include "platform/FileSystem.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A fresh config home for each test, set as XDG_CONFIG_HOME for its duration.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in the buffer itself, so it needs a string it can change, and
        // home must be taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "vellicor-settings-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        home = pattern;
        // Kept as an optional, so that TearDown can tell a variable that was unset from one that
        // was set but empty.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedXdg = old;
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        // Has to follow setenv, since the location depends on the variable.
        file = SettingsFile::defaultLocation();
    }
    void TearDown() override {
        if (savedXdg)
            ::setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(home);
    }
    void putFile(std::string_view text) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(writeFileAtomically(file, text));
    }
    // A missing file gives JSON null. With exceptions turned off, malformed text gives a discarded
    // value, so a comparison fails instead of the parser throwing.
    json fileJson() { return json::parse(readFile(file).value_or("null"), nullptr, false); }

    fs::path home;
    fs::path file;
    std::optional<std::string> savedXdg;
};

// A settings file whose unknown key "future" holds arrays nested so that the whole document is
// `depth` levels deep.
std::string nestedSettings(std::size_t depth) {
    // The outer object is the first level, so depth - 1 arrays go inside it: a depth of 3 gives
    // "future": [[]].
    return R"({"interval": 3, "future": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
}

mode_t modeOf(const fs::path& p) {
    // Zeroed first, so a path that cannot be examined reads as mode 0 and not as leftover memory.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST_F(SettingsFileTest, LocationFollowsAnAbsoluteXdgConfigHomeElseHome) {
    EXPECT_EQ(file, home / "Vellicor" / "settings.json");
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/someone", 1);
    // Neither a relative path nor an empty value is used; both fall back to .config under HOME.
    for (const char* xdg : {"relative/config", ""}) {
        ::setenv("XDG_CONFIG_HOME", xdg, 1);
        EXPECT_EQ(SettingsFile::defaultLocation(),
                  fs::path("/home/someone/.config/Vellicor/settings.json"))
            << "XDG_CONFIG_HOME=" << xdg;
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(SettingsFileTest, WritesThroughPrivatelyAndNeverStoresRegisteredDefaults) {
    {
        // The store lives only in this block, so the checks after it see what is on disk and not
        // what a live object remembers.
        SettingsFile store(file);
        store.registerDefaults({{"interval", 2.0}, {"onboarded", false}, {"theme", "system"}});
        EXPECT_FALSE(fs::exists(file)); // registering writes nothing
        EXPECT_EQ(store.readDouble("interval"), 2.0);

        store.writeDouble("cpuAlertThreshold", 75.5);
        store.writeInt("historyDays", 7);
        store.writeBool("onboarded", true);
        store.writeString("theme", "neon");
        store.writeStringList("menuMetrics", {});
        store.writeStringList("order", {"fans", "cpu"});
        // JSON has no form for NaN or infinity. The expected document below therefore keeps 75.5
        // and has no memoryGrowthGB.
        store.writeDouble("cpuAlertThreshold", std::nan("")); // never reaches the file
        store.writeDouble("memoryGrowthGB", HUGE_VAL);        // nor does this
    }
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    // "interval" is absent because it was registered but never written. The empty list is stored
    // as [], which is why it later reads as an empty list and not as a missing value.
    EXPECT_EQ(fileJson(), json::parse(R"({"cpuAlertThreshold": 75.5, "historyDays": 7,
        "onboarded": true, "theme": "neon", "menuMetrics": [], "order": ["fans", "cpu"]})"));

    SettingsFile again(file);
    EXPECT_EQ(again.readDouble("cpuAlertThreshold"), 75.5);
    EXPECT_EQ(again.readInt("historyDays"), 7);
    EXPECT_TRUE(again.readBool("onboarded"));
    EXPECT_EQ(again.readString("theme"), "neon");
    EXPECT_EQ(again.readStringList("menuMetrics"), std::vector<std::string>{});
    EXPECT_EQ(again.readStringList("order"), (std::vector<std::string>{"fans", "cpu"}));
    // With neither a stored value nor a default, a number reads as 0, while strings and lists give
    // an empty optional.
    EXPECT_EQ(again.readDouble("interval"), 0.0); // no longer registered, never stored
    EXPECT_FALSE(again.readString("missing"));
    EXPECT_FALSE(again.readStringList("missing"));

    // A removed key leaves the file; removing a missing one is no error.
    again.remove("order");
    again.remove("missing");
    EXPECT_FALSE(again.readStringList("order"));
    EXPECT_EQ(fileJson(), json::parse(R"({"cpuAlertThreshold": 75.5, "historyDays": 7,
        "onboarded": true, "theme": "neon", "menuMetrics": []})"));
}

TEST_F(SettingsFileTest, ValuesOfTheWrongKindReadAsTheDefaultAndStayInTheFile) {
    putFile(R"({"interval": "fast", "historyDays": 2.9, "cpuAlertMinutes": 4,
        "onboarded": 1, "theme": 5, "menuMetrics": ["cpu", 3], "groupByApp": null,
        "huge": 18446744073709551615, "future": {"kept": true}})");
    SettingsFile store(file);
    store.registerDefaults({{"interval", 2.0},
                            {"historyDays", std::int64_t{30}},
                            {"cpuAlertMinutes", 3.0},
                            {"onboarded", false},
                            {"theme", "system"},
                            {"menuMetrics", std::vector<std::string>{"cpu", "memory"}},
                            {"groupByApp", true},
                            {"huge", std::int64_t{1}}});
    EXPECT_EQ(store.readDouble("interval"), 2.0);
    EXPECT_EQ(store.readInt("historyDays"), 2);          // a number is a number: truncated
    EXPECT_EQ(store.readDouble("cpuAlertMinutes"), 4.0); // a whole number reads as a double
    EXPECT_FALSE(store.readBool("onboarded"));
    EXPECT_EQ(store.readString("theme"), "system");
    // One number among the strings disqualifies the whole list: the default comes back, not a
    // shortened list holding just "cpu".
    EXPECT_EQ(store.readStringList("menuMetrics"), (std::vector<std::string>{"cpu", "memory"}));
    EXPECT_TRUE(store.readBool("groupByApp"));
    // The stored number is 2^64 - 1 and the largest signed 64-bit value is 2^63 - 1, so the
    // default 1 is returned. As a double it is in range and is read below.
    EXPECT_EQ(store.readInt("huge"), 1); // beyond 64-bit signed
    EXPECT_EQ(store.readDouble("huge"), 18446744073709551615.0);

    store.writeBool("perAppNetwork", false);
    // Writing one key saves the whole document again, so values of the wrong kind and unknown keys
    // have to be carried along or they would be lost.
    json saved = fileJson();
    EXPECT_EQ(saved["interval"], "fast");
    EXPECT_EQ(saved["future"], json::parse(R"({"kept": true})"));
    EXPECT_EQ(saved["perAppNetwork"], false);
}

TEST_F(SettingsFileTest, AnUnreadableFileGivesDefaultsAndIsKeptAsBadBeforeTheNextWrite) {
    // Nested beyond what is kept: each rewrite of such a file grew with the square of its
    // depth, and 100,000 levels made the first write run out of memory.
    for (const std::string& text :
         {std::string(R"({"interval": 3)"), std::string("[1, 2]"), std::string(""),
          std::string(R"({"interval": 1e999})"), std::string("{\"theme\": \"\xff\"}"),
          nestedSettings(65), nestedSettings(100'000)}) {
        // Cut to 80 characters, since the deepest text has about 200,000 brackets.
        SCOPED_TRACE(text.substr(0, 80));
        fs::path bad = file;
        // += appends to the file name and gives settings.json.bad; /= would name an entry inside a
        // folder.
        bad += ".bad";
        // Clears the copy left by the previous round, which would otherwise break the check that
        // none exists before a write.
        fs::remove(bad);
        // Each text fails for its own reason: an object cut short, a list at the top, no content,
        // a number too large for a double, a byte that is not UTF-8, and nesting of 65 and 100,000
        // levels.
        putFile(text);
        SettingsFile store(file);
        store.registerDefaults({{"interval", 2.0}});
        EXPECT_EQ(store.readDouble("interval"), 2.0);
        EXPECT_EQ(readFile(file), text); // untouched until something is written
        EXPECT_FALSE(fs::exists(bad));

        store.writeBool("onboarded", true);
        EXPECT_EQ(readFile(bad), text);
        EXPECT_EQ(fileJson(), json::parse(R"({"onboarded": true})"));
        store.writeBool("groupByApp", false); // the kept copy is not overwritten again
        EXPECT_EQ(readFile(bad), text);
    }
}

TEST_F(SettingsFileTest, APipeInPlaceOfTheFileIsNeverWaitedOnAndReadsAsUnreadable) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Atomic because both threads use it while they run. interval is a plain optional and is read
    // only after join.
    std::atomic<bool> made = false;
    std::optional<double> interval;
    // Opening a pipe for reading normally blocks until a writer opens it. On a thread of its own,
    // a store that waited would fail the test instead of hanging it.
    std::thread start([&] {
        SettingsFile store(file);
        store.registerDefaults({{"interval", 2.0}});
        interval = store.readDouble("interval");
        made = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!made && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    // Copied before the release below, which could let a stuck store finish and set made after
    // all.
    const bool madeWithoutAWriter = made;
    if (!made) { // release the store waiting for a writer, so the test can end
        // Opening the write end lets a blocked reader go on, and closing it gives that reader end
        // of file. With O_NONBLOCK the open fails at once if nobody is reading.
        const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    start.join();
    EXPECT_TRUE(madeWithoutAWriter);
    EXPECT_EQ(interval, 2.0);

    // Set aside as any unreadable file before the first write.
    SettingsFile store(file);
    store.writeBool("onboarded", true);
    EXPECT_EQ(fileJson(), json::parse(R"({"onboarded": true})"));
    fs::path bad = file;
    bad += ".bad";
    // The pipe itself was moved aside; a copy of its content would be a regular file.
    EXPECT_TRUE(fs::is_fifo(bad));
}

TEST_F(SettingsFileTest, AnUnknownKeyNestedUpToTheLimitIsKept) {
    // 64 levels are still accepted, while the 65 used in the earlier test make the file
    // unreadable.
    const std::string text = nestedSettings(64);
    putFile(text);
    SettingsFile store(file);
    store.registerDefaults({{"interval", 2.0}});
    EXPECT_EQ(store.readDouble("interval"), 3.0);
    store.writeBool("onboarded", true);
    json saved = fileJson();
    EXPECT_EQ(saved["future"], json::parse(text)["future"]);
    EXPECT_EQ(saved["onboarded"], true);
    fs::path bad = file;
    bad += ".bad";
    EXPECT_FALSE(fs::exists(bad));
}
