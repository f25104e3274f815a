/*
 * Runs an update check from request to answer: check() fetches the feed, answered() compares the
 * decoded release with the running version and presents the result through the prompts in
 * `parts_`, and the user's answer opens a page or stores the version to skip. The flag `checking_`
 * spans all of this, alert included, so checks never overlap. The store carries the last check
 * time and the skipped version from one run to the next. Addresses pass httpsURL() before they are
 * fetched or opened.
 */
#include "app/updates/UpdateChecker.h"

#include "model/JsonDecoder.h"
#include "model/TextFields.h"
#include "platform/AppBundle.h"
#include "platform/HttpClient.h"
#include "platform/SettingsStore.h"
#include "ui/kit/BrandMark.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

#ifndef VELLICOR_UPDATE_FEED
#define VELLICOR_UPDATE_FEED "https://vellicor.dev/version.json"
#endif

namespace vellicor {

namespace {

// Dropping an empty piece and counting an unreadable one as 0 differ: "1..2beta.3" gives 1, 0, 3,
// so the 3 stays in third place. An empty text gives an empty list, which compares equal to "0".
std::vector<std::int64_t> versionNumbers(std::string_view version) {
    std::vector<std::int64_t> numbers;
    for (std::string_view piece : splitOn(version, '.'))
        if (!piece.empty()) numbers.push_back(parseInt64(piece).value_or(0));
    return numbers;
}

// The first three numbers of a dotted version, missing ones 0: "12" is "12.0.0".
std::string majorMinorPatch(std::string_view version) {
    std::vector<std::int64_t> numbers = versionNumbers(version);
    numbers.resize(3, 0);
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
           std::to_string(numbers[2]);
}

std::optional<QUrl> httpsURL(std::string_view address) {
    // Strict parsing makes a malformed address invalid instead of repairing it, so what is checked
    // here is the address as the feed or the settings file wrote it.
    const QUrl url(QString::fromUtf8(address.data(), qsizetype(address.size())), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return std::nullopt;
    return url;
}

} // namespace

int compareVersions(std::string_view a, std::string_view b) {
    const std::vector<std::int64_t> left = versionNumbers(a);
    const std::vector<std::int64_t> right = versionNumbers(b);
    // Pieces compare as numbers from the left and the first difference decides: "1.10" is newer
    // than "1.9" because 10 > 9, though as text it would sort first.
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::int64_t x = i < left.size() ? left[i] : 0;
        const std::int64_t y = i < right.size() ? right[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool isHttpsAddress(std::string_view address) {
    return httpsURL(address).has_value();
}

UpdateChecker::Parts UpdateChecker::standardParts(SettingsStore& settings, HttpClient& http) {
    const AppBundle& bundle = mainBundle();
    BundleInfo info;
    // Without a bundle folder `info` stays empty: the app then counts as version "0", and the
    // built-in feed is used.
    if (bundle.folder) info = BundleInfo::read(std::filesystem::path(*bundle.folder) / "Info.json");
    Prompts prompts = alerts();
    // Without a display nobody could answer: nothing is shown, and an offer counts as "Later".
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        prompts = {
            .update = [](const std::string&, const std::string&) { return UpdateAnswer::later; },
            .upToDate = [](const std::string&, const std::string&) {},
            .failed = [](const std::string&, const std::string&) {}};
    // `openURL` and `clock` are left empty here; the constructor fills them in.
    return {
        .settings = settings,
        .http = http,
        .info = std::move(info),
        .builtInFeed = VELLICOR_UPDATE_FEED,
        .systemVersion = QSysInfo::productVersion().toStdString(),
        .prompts = std::move(prompts),
    };
}

UpdateChecker::UpdateChecker(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {
    // Only `update` is tested, and the whole set is replaced when it is empty. Prompts that do
    // bring `update` must therefore bring the other two as well, since calling an empty
    // std::function throws.
    if (!parts_.prompts.update) parts_.prompts = alerts();
    if (!parts_.openURL)
        parts_.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!parts_.clock) parts_.clock = [] { return now(); };
    parts_.settings.registerDefaults({{std::string(automaticKey), true}});
    // With no stored time `lastChecked_` stays empty, and checkAutomaticallyIfDue() then takes a
    // check as due.
    if (auto text = parts_.settings.readString(lastCheckedKey)) lastChecked_ = parseISO8601(*text);
}

Time UpdateChecker::currentTime() const {
    return parts_.clock();
}

bool UpdateChecker::automaticChecks() const {
    return parts_.settings.readBool(automaticKey);
}

void UpdateChecker::setAutomaticChecks(bool on) {
    // Compared before the write, because automaticChecks() reads the same stored value. The write
    // happens even when nothing changes, so the user's choice is stored and no longer rests on the
    // registered default.
    const bool changed = on != automaticChecks();
    parts_.settings.writeBool(automaticKey, on);
    if (changed) emit automaticChecksChanged();
}

std::string UpdateChecker::feedURL() const {
    const auto& override = parts_.info.updateURL;
    if (override && !override->empty() && isHttpsAddress(*override)) return *override;
    return parts_.builtInFeed;
}

void UpdateChecker::check(bool userInitiated) {
    if (checking_) return;
    setChecking(true);
    const std::string feed = feedURL();
    // A built-in address that is not https (a mis-set build) is never fetched.
    if (!isHttpsAddress(feed)) {
        // Failing from the event loop lets check() return first, as it does for a fetch. With
        // `this` as the timer's context, the call is dropped if the checker is destroyed before it
        // runs.
        QTimer::singleShot(0, this, [this, userInitiated] { answered(userInitiated, {}); });
        return;
    }
    parts_.http.get({.url = feed, .timeout = timeout, .maxBody = maxFeedBytes},
                    [self = QPointer<UpdateChecker>(this), userInitiated](HttpResponse response) {
                        if (!self) return;
                        std::optional<Release> release;
                        // No response, a status other than 200 and a body that does not decode all
                        // leave `release` empty, which answered() treats as one kind of failure.
                        if (response.received && response.status == 200)
                            release = decodeRelease(response.body);
                        self->answered(userInitiated, release);
                    });
}

// Ends a check that check() began. Every path clears `checking_` last, after the alert: a modal
// alert runs its own event loop, in which a timer or a click could otherwise start a second check.
void UpdateChecker::answered(bool userInitiated, const std::optional<Release>& release) {
    if (!release) {
        // Whatever went wrong, the last successful check stands, so the next one is due as
        // before.
        if (userInitiated) presentCheckFailedAlert();
        setChecking(false);
        return;
    }
    const Time at = currentTime();
    if (lastChecked_ != at) {
        lastChecked_ = at;
        emit lastCheckedChanged();
    }
    // Stored before any alert opens, so the check counts even if the app ends while the alert
    // waits for an answer.
    parts_.settings.writeString(lastCheckedKey, formatISO8601(at));

    const auto skipped = parts_.settings.readString(skippedKey);
    const int order = compareVersions(release->version, currentVersion());
    // The build decides only between equal versions: running 1.2 build 41, a feed with "1.2.0" and
    // build 42 is newer. A feed without a build counts as build 0.
    const bool newer = order > 0 || (order == 0 && currentBuild() < release->build.value_or(0));
    // The skipped version is matched as exact text, so skipping "1.3" does not silence "1.3.0",
    // while a later build under the same version text stays skipped. With nothing stored the
    // comparison is true and the release is offered.
    if (newer && (userInitiated || skipped != release->version)) {
        setAvailable(release);
        presentUpdateAlert(*release);
    } else {
        // Reached for a skipped version too: an automatic check then withdraws an earlier offer
        // without a word.
        setAvailable(std::nullopt);
        if (userInitiated) presentUpToDateAlert();
    }
    setChecking(false);
}

void UpdateChecker::checkAutomaticallyIfDue() {
    if (!automaticChecks()) return;
    // A last check in the future (a clock set back) is no reason to check either.
    if (lastChecked_ && currentTime() - *lastChecked_ < dueAfter) return;
    // If this is called twice before the timer fires, the second check finds `checking_` set and
    // does nothing.
    QTimer::singleShot(0, this, [this] { check(false); });
}

bool UpdateChecker::systemMeetsMinimum(const Release& release) const {
    if (!release.minimumSystemVersion) return true;
    // Only the running system's version is reduced to three numbers; the release's minimum is
    // compared in full. An equal version meets it.
    return compareVersions(majorMinorPatch(parts_.systemVersion), *release.minimumSystemVersion) !=
           -1;
}

std::string UpdateChecker::updateAlertText(const Release& release) const {
    std::string text = "You have version " + currentVersion() + ".";
    if (release.notes && !release.notes->empty()) {
        std::string_view notes = *release.notes;
        const bool cut = notes.size() > maxNotesShown;
        if (cut) {
            // Cut before a whole character, never inside one.
            std::size_t end = maxNotesShown;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character
            // starts at byte 10239, byte 10240 is such a byte, so `end` steps back to 10239 and
            // the character is left out whole. Reading notes[end] is in range because the notes
            // are longer than the limit.
            while (end > 0 && (static_cast<unsigned char>(notes[end]) & 0xC0) == 0x80)
                --end;
            notes = notes.substr(0, end);
        }
        text += "\n\nWhat’s new:\n";
        text += notes;
        if (cut) text += "…";
    }
    // A false result implies that a minimum is present, which is what allows the dereference
    // below.
    if (!systemMeetsMinimum(release))
        text +=
            "\n\nThis update needs system version " + *release.minimumSystemVersion + " or later.";
    text += "\n\nDownload the new version, then drag it into Applications to replace this one. "
            "Your settings stay as they are.";
    return text;
}

// Blocks until the prompt is answered. "Later" and "download" leave `available_` set, so the offer
// stays visible to the rest of the app; "skip" withdraws it and stores the version text that
// answered() compares next time.
void UpdateChecker::presentUpdateAlert(const Release& release) {
    const UpdateAnswer answer = parts_.prompts.update(
        "Vellicor " + release.version + " is available", updateAlertText(release));
    switch (answer) {
    case UpdateAnswer::download:
        openDownload(release);
        break;
    case UpdateAnswer::later:
        break;
    case UpdateAnswer::skip:
        parts_.settings.writeString(skippedKey, release.version);
        setAvailable(std::nullopt);
        break;
    }
}

void UpdateChecker::presentUpToDateAlert() {
    parts_.prompts.upToDate("You’re up to date",
                            "Vellicor " + currentVersion() + " is the newest version.");
}

void UpdateChecker::presentCheckFailedAlert() {
    parts_.prompts.failed("Couldn’t check for updates",
                          "Check your internet connection and try again.");
}

void UpdateChecker::openDownload(const Release& release) {
    // Only a web page: a file: or other address from a feed would open whatever it names.
    if (auto url = httpsURL(release.url)) parts_.openURL(*url);
}

std::optional<UpdateChecker::Release> UpdateChecker::decodeRelease(std::string_view body) {
    return decodeJson<Release>(body);
}

void UpdateChecker::setAvailable(std::optional<Release> release) {
    // All fields are compared, so finding the same release again emits nothing, while changed
    // notes alone do emit.
    if (available_ == release) return;
    available_ = std::move(release);
    emit availableChanged();
}

void UpdateChecker::setChecking(bool on) {
    if (checking_ == on) return;
    checking_ = on;
    emit checkingChanged();
}

UpdateChecker::Prompts UpdateChecker::alerts() {
    // Must run before the buttons are added and the alert is shown. The texts are set first
    // because the informative label exists only once it has a text, and the label loop further
    // down has to find it.
    auto box = [](QMessageBox& alert, const std::string& title, const std::string& text,
                  bool appIcon) {
        alert.setWindowTitle(QStringLiteral("Vellicor"));
        alert.setText(QString::fromStdString(title));
        alert.setInformativeText(QString::fromStdString(text));
        if (appIcon)
            alert.setIconPixmap(brandIcon().pixmap(64));
        else
            alert.setIcon(QMessageBox::Warning);
        // Versions and notes come from the feed: never read as rich text or links. The box
        // sets the format of its main text only, so each label is set.
        alert.setTextFormat(Qt::PlainText);
        for (QLabel* label : alert.findChildren<QLabel*>()) {
            label->setTextFormat(Qt::PlainText);
            label->setOpenExternalLinks(false);
        }
        // Long notes in a label would make the alert as tall as they are (and take seconds to
        // lay out): a text of more than a few lines scrolls in a box of its own instead.
        auto* informative = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        const QString shown = QString::fromStdString(text);
        if (informative && (shown.size() > 600 || shown.count(u'\n') > 16)) {
            auto* scroller = new QPlainTextEdit(&alert);
            scroller->setObjectName(QStringLiteral("informativeText"));
            scroller->setPlainText(shown);
            scroller->setReadOnly(true);
            scroller->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroller->setFixedSize(420, 240);
            // replaceWidget() hands back the old layout item, which the caller owns. The label
            // itself remains a child of the alert, so it is hidden and emptied to keep it from
            // showing beside the scroller.
            if (QLayoutItem* old = alert.layout()->replaceWidget(informative, scroller)) delete old;
            informative->hide();
            informative->setText({});
        }
    };
    auto showModal = [](QMessageBox& alert) {
        alert.setWindowModality(Qt::ApplicationModal);
        alert.show();
        alert.raise();
        alert.activateWindow();
        alert.exec();
    };
    // The lambdas capture `box` and `showModal` by copy, since the prompts outlive this call.
    return {
        .update =
            [=](const std::string& title, const std::string& text) {
                QMessageBox alert;
                box(alert, title, text, true);
                // One role for all three keeps them in the order they are added.
                QPushButton* download =
                    alert.addButton(QStringLiteral("Download Update"), QMessageBox::ActionRole);
                QPushButton* later =
                    alert.addButton(QStringLiteral("Later"), QMessageBox::ActionRole);
                QPushButton* skip =
                    alert.addButton(QStringLiteral("Skip This Version"), QMessageBox::ActionRole);
                alert.setDefaultButton(download);
                // Qt finds no escape button by itself among three of the same role, and Escape or
                // closing the window would then do nothing. Naming "Later" makes both postpone.
                alert.setEscapeButton(later);
                showModal(alert);
                if (alert.clickedButton() == download) return UpdateAnswer::download;
                if (alert.clickedButton() == skip) return UpdateAnswer::skip;
                return UpdateAnswer::later;
            },
        .upToDate =
            [=](const std::string& title, const std::string& text) {
                QMessageBox alert;
                box(alert, title, text, true);
                alert.addButton(QMessageBox::Ok);
                showModal(alert);
            },
        .failed =
            [=](const std::string& title, const std::string& text) {
                QMessageBox alert;
                box(alert, title, text, false);
                alert.addButton(QMessageBox::Ok);
                showModal(alert);
            },
    };
}

} // namespace vellicor
