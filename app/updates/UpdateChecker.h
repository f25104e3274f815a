#pragma once

// The app's only network client: it fetches a small JSON release document (the update feed)
// over HTTPS, decides whether it describes a newer release than the running app, and offers it
// in an alert whose buttons open the download page in the browser, postpone, or skip that
// version. It never downloads or installs anything itself.
//
// Checks start in two ways: by the user ("Check for Updates…", "Check Now"), and automatically
// 8 seconds after start and at every housekeeping step, where a check runs only while
// "autoCheckUpdates" is on and the last successful check ("updateLastChecked") is 20 hours old
// or more. An automatic check speaks only when it finds a newer version the user has not
// skipped ("updateSkippedVersion"); a check the user asked for always ends with an alert,
// unless another check is running, which it then leaves alone.
//
// The feed and every address opened from a release must be https: a mis-set or hostile feed
// could otherwise open local files or hand an address to another program. Release texts are
// shown as plain text. Main thread only.

#include "app/updates/BundleInfo.h"
#include "model/Record.h"
#include "model/Time.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QUrl;

namespace vellicor {

class HttpClient;
class SettingsStore;

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // The update feed: its keys are the field names. "version" and "url" are required; the
    // others may be missing or null.
    struct Release {
        std::string version;
        std::optional<std::int64_t> build; // compared only when the versions are equal
        std::string url;                   // the download page
        std::optional<std::string> notes;
        std::optional<std::string> minimumSystemVersion;

        static constexpr auto fields() {
            return std::make_tuple(field("version", &Release::version),
                                   field("build", &Release::build), field("url", &Release::url),
                                   field("notes", &Release::notes),
                                   field("minimumSystemVersion", &Release::minimumSystemVersion));
        }
        friend bool operator==(const Release& a, const Release& b) { return recordEquals(a, b); }
    };

    enum class UpdateAnswer { download, later, skip };

    // The three alerts, each shown modally; each returns once it is answered.
    struct Prompts {
        std::function<UpdateAnswer(const std::string& title, const std::string& text)> update;
        std::function<void(const std::string& title, const std::string& text)> upToDate;
        std::function<void(const std::string& title, const std::string& text)> failed;
    };

    struct Parts {
        SettingsStore& settings;
        HttpClient& http;
        BundleInfo info;
        std::string builtInFeed;
        std::string systemVersion;                     // the running system's, dotted
        Prompts prompts = {};                          // none given: the app's alerts
        std::function<bool(const QUrl&)> openURL = {}; // none: the desktop's default handler
        std::function<Time()> clock = {};              // none: the system clock
    };

    static constexpr std::string_view automaticKey = "autoCheckUpdates";
    static constexpr std::string_view lastCheckedKey = "updateLastChecked";
    static constexpr std::string_view skippedKey = "updateSkippedVersion";
    static constexpr std::chrono::seconds dueAfter{72000};
    static constexpr std::chrono::seconds timeout{15};
    static constexpr std::size_t maxFeedBytes = 1 << 20;
    // The most of a release's notes the update alert shows; longer notes end in "…".
    static constexpr std::size_t maxNotesShown = 10 * 1024;

    // The app's parts: its settings store and network access, this bundle's "Info.json", the
    // feed address the build was configured with and the running system's version.
    static Parts standardParts(SettingsStore& settings, HttpClient& http);

    // Registers the default of "autoCheckUpdates" (on) and reads "updateLastChecked".
    explicit UpdateChecker(Parts parts, QObject* parent = nullptr);

    // The release last offered to the user; cleared when a check finds nothing newer and when
    // the user skips it.
    const std::optional<Release>& available() const { return available_; }
    // True while a check runs, that is until its alert has been answered.
    bool checking() const { return checking_; }
    // The time of the last successful check.
    const std::optional<Time>& lastChecked() const { return lastChecked_; }

    // The setting "autoCheckUpdates".
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);

    // Fetches the feed and says what it found; returns at once. `userInitiated` shows the
    // up-to-date and failure alerts and offers a skipped version again. Does nothing while
    // another check runs.
    void check(bool userInitiated);

    // Starts an automatic check when one is due (see above); returns at once.
    void checkAutomaticallyIfDue();

    // "TavryUpdateURL" from "Info.json" when it is an https address, else the built-in one.
    std::string feedURL() const;

    std::string currentVersion() const { return parts_.info.currentVersion(); }
    std::int64_t currentBuild() const { return parts_.info.currentBuild(); }

    // True when the release names no minimum system version or the running one is as new.
    bool systemMeetsMinimum(const Release& release) const;

    // The text of the update alert for the release.
    std::string updateAlertText(const Release& release) const;

    void presentUpdateAlert(const Release& release);
    void presentUpToDateAlert();
    void presentCheckFailedAlert();

    // Opens the release's download page in the browser, when it is an https address.
    void openDownload(const Release& release);

    // The feed decoded strictly: a required key missing, a value of another JSON type, or
    // text that is not JSON gives nothing.
    static std::optional<Release> decodeRelease(std::string_view body);

    // The app's own alerts.
    static Prompts alerts();

signals:
    void availableChanged();
    void checkingChanged();
    void lastCheckedChanged();
    void automaticChecksChanged();

private:
    void answered(bool userInitiated, const std::optional<Release>& release);
    void setAvailable(std::optional<Release> release);
    void setChecking(bool on);
    Time currentTime() const;

    Parts parts_;
    std::optional<Release> available_;
    bool checking_ = false;
    std::optional<Time> lastChecked_;
};

// Orders two dotted versions: -1 when `a` is older, 0 when they are equal, 1 when `a` is newer.
// Empty pieces are dropped ("1..2" is 1.2), a missing piece counts 0 (1.2 is 1.2.0), and a
// piece that is not a whole number ("2beta") counts 0.
int compareVersions(std::string_view a, std::string_view b);

// True when `address` is a whole https address with a host.
bool isHttpsAddress(std::string_view address);

} // namespace vellicor
