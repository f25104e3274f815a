/*
 * Turns a snapshot, the recorded points and a few plain values into the texts and series that the
 * overview shows. The functions keep no state between calls; overviewSummary also asks the Monitor
 * for the top app. Loads and other shares are held as fractions of 1 and become percentages in
 * wholePercent, while series cuts the history to its newest points for both the cards and the
 * heartbeat. Readings that may be missing are tested first, and their figure or card is left out
 * when there is none.
 */
#include "ui/pages/overview/OverviewFigures.h"

#include "fix/cleanup/CleanupItem.h"
#include "model/Formatters.h"
#include "sampling/Monitor.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace vellicor {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// "%.0f%%" of a share times 100.
QString wholePercent(double share) {
    return text(formatFixed(share * 100, 0) + "%");
}

// The sum is not capped here. The places that print it as a percentage limit it to 1 themselves.
double busy(const CPUStats& cpu) {
    return cpu.user + cpu.system;
}

QString lowercase(const std::string& s) {
    return text(s).toLower();
}

// The newest `count` points mapped by `value`; a point for which it gives none is left out.
template <typename F>
std::vector<double> series(const std::vector<MetricPoint>& points, std::size_t count, F value) {
    // With 200 points and a count of 90 this starts at index 110. The comparison comes first
    // because the sizes are unsigned and 40 - 90 would wrap to a huge index.
    const std::size_t first = points.size() > count ? points.size() - count : 0;
    std::vector<double> out;
    // An upper bound: points without a value are skipped, so the result can be shorter than
    // `count` and holds no gaps where they were.
    out.reserve(points.size() - first);
    for (std::size_t i = first; i < points.size(); ++i)
        if (std::optional<double> v = value(points[i])) out.push_back(*v);
    return out;
}

// Only 2 and 4 have words of their own; any other level reads as "normal".
QString pressureWord(std::int64_t level) {
    if (level == 2) return QStringLiteral("warning");
    if (level == 4) return QStringLiteral("critical");
    return QStringLiteral("normal");
}

// The match is exact, capital letter included, so the state must be passed as the snapshot holds
// it and not after lowercase().
bool hot(const std::string& thermalState) {
    return thermalState == "Serious" || thermalState == "Critical";
}

} // namespace

// The hours after midnight count as morning too: 3 gives "Good morning".
QString greeting(int hour) {
    if (hour < 12) return QStringLiteral("Good morning");
    if (hour < 17) return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QString firstName(std::string_view fullName) {
    // Skipping empty parts lets leading or doubled blanks pass without yielding an empty first
    // word. Only the space character splits, so a tab stays inside the word.
    const QStringList words = QString::fromUtf8(fullName.data(), qsizetype(fullName.size()))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

QString greetingLine(int hour, std::string_view fullName) {
    const QString name = firstName(fullName);
    if (name.isEmpty()) return greeting(hour) + QLatin1Char('.');
    return greeting(hour) + QStringLiteral(", ") + name + QLatin1Char('.');
}

QString dateLine(const QDate& date) {
    // The locale's own pattern for a wide weekday, the day and a wide month, as its calendar
    // app would write them; ICU knows the patterns of every locale, Qt only a few fixed forms.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& locale = icu::Locale::getDefault();
    // createInstance hands ownership to the caller. The status must be checked before the
    // generator is used, since a failed call may leave nothing to point to.
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return date.toString(QStringLiteral("dddd, MMMM d")).toUpper();
    // The skeleton names the wanted fields only; their order, punctuation and linking words come
    // from the locale.
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString(u"EEEEMMMMd"), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    // One check covers both calls above, because ICU functions given a status that already holds a
    // failure do no work and leave it as it is. The fallback has a fixed order of weekday, month
    // and day.
    if (U_FAILURE(status)) return date.toString(QStringLiteral("dddd, MMMM d")).toUpper();
    // Noon of the day in UTC, formatted in UTC: the same calendar day whatever the zone.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    // ICU takes dates as a double of milliseconds since 1970, the same count Qt returns here.
    const double noon = double(QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString out;
    format.format(noon, out);
    // Upper-casing follows the locale's rules; in Turkish, for instance, "i" becomes a dotted
    // capital.
    out.toUpper(locale);
    // Both libraries store UTF-16, so the buffer can be read as QChar. It need not end in a null,
    // hence the explicit length, and QString copies it before `out` goes away.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

// The first matching state returns, so only one is reported: at pressure level 2 with the
// processor at 90%, the sentence speaks of memory alone. The Monitor is asked only in the first
// two cases, and an empty answer leaves out the part that names an app.
QString overviewSummary(const Snapshot& s, const Monitor& monitor) {
    if (s.memory.pressureLevel >= 2) {
        QString sentence = QStringLiteral("Memory is tight. ");
        const std::vector<AppUsage> top = monitor.topApps(MenuMetric::memory, 1);
        if (!top.empty())
            sentence += text(top.front().name) + QStringLiteral(" is using ") +
                        text(formatBytes(double(top.front().memory))) + QLatin1Char('.');
        return sentence;
    }
    // Compares the uncapped sum of user and system: 0.50 and 0.36 make 0.86 and count as busy.
    if (busy(s.cpu) > 0.85) {
        QString sentence = QStringLiteral("Your computer is working hard. ");
        const std::vector<AppUsage> top = monitor.topApps(MenuMetric::cpu, 1);
        if (!top.empty()) sentence += text(top.front().name) + QStringLiteral(" is the busiest.");
        return sentence;
    }
    if (hot(s.sensors.thermalState))
        return QStringLiteral("Your computer is hot and slowing down to cool off.");
    return QStringLiteral("Everything is running smoothly. ") + QString::number(s.apps.size()) +
           QStringLiteral(" apps, ") + QString::number(s.processes.size()) +
           QStringLiteral(" processes.");
}

std::vector<HeroStat> heroStats(const Snapshot& s, std::optional<std::int64_t> uptimeDays) {
    // A total of zero gives a share of 0 in place of a division by zero.
    const double memory =
        s.memory.total == 0 ? 0 : double(s.memory.used()) / double(s.memory.total);
    // The cap keeps a sum slightly above 1 from showing as more than 100%.
    std::vector<HeroStat> stats{
        {QStringLiteral("CPU"), wholePercent(std::min(busy(s.cpu), 1.0))},
        {QStringLiteral("Memory"), wholePercent(memory)},
    };
    // Despite its name, `percent` is used as a share: 0.8 shows as "80%".
    if (s.battery) stats.push_back({QStringLiteral("Battery"), wholePercent(s.battery->percent)});
    if (uptimeDays)
        stats.push_back({QStringLiteral("Up"), QString::number(*uptimeDays) + QLatin1Char('d')});
    return stats;
}

QString cleanupSubtitle(const std::vector<CleanupItem>& items) {
    std::uint64_t total = 0;
    for (const CleanupItem& item : items)
        total += item.size;
    // Tests the sum and not the list, so items that all have size 0 also give the general text.
    if (total == 0) return QStringLiteral("Developer caches");
    return text(formatBytes(double(total))) + QStringLiteral(" found");
}

// Takes the first entry as it comes and does no sorting, so the caller must pass the busiest app
// first.
QString busiestSubtitle(const std::vector<AppUsage>& top) {
    if (top.empty()) return QStringLiteral("\u2014");
    return text(top.front().name) + QStringLiteral(" \u00b7 ") +
           text(formatPercent(top.front().cpu));
}

std::vector<MetricCardData> overviewMetricCards(const Snapshot& s,
                                                const std::vector<MetricPoint>& points) {
    // The stated return type lets a field function give either a plain double, which always
    // counts, or an optional, whose empty values series leaves out. Every card's chart is thus cut
    // to the same newest cardPoints points.
    auto of = [&](auto field) {
        return series(points, cardPoints,
                      [&](const MetricPoint& p) -> std::optional<double> { return field(p); });
    };
    std::vector<MetricCardData> cards;
    // Charts of shares get a fixed top of 1. Rates, watts and degrees have no such natural limit,
    // so their cards leave maxY empty.
    cards.push_back({.metric = MenuMetric::cpu,
                     .value = wholePercent(std::min(busy(s.cpu), 1.0)),
                     .detail = QStringLiteral("Load ") + text(formatFixed(s.cpu.load1, 2)),
                     .values = of([](const MetricPoint& p) { return p.cpu; }),
                     .maxY = 1,
                     .warn = false,
                     .target = SidebarItem::cpu});
    // The warning starts at level 2, the same limit overviewSummary uses for tight memory, so the
    // pill and the sentence agree. The figure is in bytes, while the chart runs on a scale up to
    // 1.
    cards.push_back({.metric = MenuMetric::memory,
                     .value = text(formatBytes(double(s.memory.used()))),
                     .detail = QStringLiteral("of ") + text(formatBytes(double(s.memory.total))) +
                               QStringLiteral(" \u00b7 ") + pressureWord(s.memory.pressureLevel),
                     .values = of([](const MetricPoint& p) { return p.memory; }),
                     .maxY = 1,
                     .warn = s.memory.pressureLevel >= 2,
                     .target = SidebarItem::memory});
    // The figure is the incoming rate and the detail the outgoing one, while the chart draws their
    // sum, so its last point can lie above the figure shown.
    cards.push_back({.metric = MenuMetric::network,
                     .value = QStringLiteral("\u2193 ") + text(formatRate(s.network.inRate)),
                     .detail = QStringLiteral("\u2191 ") + text(formatRate(s.network.outRate)),
                     .values = of([](const MetricPoint& p) { return p.netIn + p.netOut; }),
                     .maxY = std::nullopt,
                     .warn = false,
                     .target = SidebarItem::network});
    // Stays empty when no volume is mounted at "/"; the card is still added, with an empty detail.
    QString free;
    const auto root = std::find_if(s.disk.volumes.begin(), s.disk.volumes.end(),
                                   [](const VolumeStats& v) { return v.path == "/"; });
    if (root != s.disk.volumes.end())
        free = text(formatBytes(double(root->available))) + QStringLiteral(" free");
    cards.push_back({.metric = MenuMetric::disk,
                     .value = text(formatRate(s.disk.readRate + s.disk.writeRate)),
                     .detail = free,
                     .values = of([](const MetricPoint& p) { return p.diskRead + p.diskWrite; }),
                     .maxY = std::nullopt,
                     .warn = false,
                     .target = SidebarItem::disk});
    // This card and the two after it come and go with their readings. When one does, the list of
    // metrics changes and the grid makes its cards again.
    if (s.gpu)
        cards.push_back({.metric = MenuMetric::gpu,
                         .value = wholePercent(s.gpu->utilization),
                         .detail = text(s.gpu->name),
                         .values = of([](const MetricPoint& p) { return p.gpu; }),
                         .maxY = 1,
                         .warn = false,
                         .target = SidebarItem::gpu});
    if (s.battery) {
        const BatteryStats& b = *s.battery;
        // Charging is tested first, so a battery that is charging while on AC reads "Charging";
        // "On power" is left for AC without charging.
        QString detail = b.isCharging ? QStringLiteral("Charging")
                         : b.onAC     ? QStringLiteral("On power")
                                      : QStringLiteral("On battery");
        if (b.systemWatts)
            detail += QStringLiteral(" \u00b7 ") + text(formatFixed(*b.systemWatts, 1)) +
                      QStringLiteral(" W");
        // The figure is the charge, but the chart follows the power readings, so the two are on
        // different scales.
        cards.push_back({.metric = MenuMetric::battery,
                         .value = wholePercent(b.percent),
                         .detail = detail,
                         .values = of([](const MetricPoint& p) { return p.power; }),
                         .maxY = std::nullopt,
                         .warn = false,
                         .target = SidebarItem::battery});
    }
    // A temperature reading decides whether the card exists, but the warning depends on the
    // thermal state alone: a high number of degrees by itself raises no pill.
    if (s.sensors.cpuTemperature)
        cards.push_back(
            {.metric = MenuMetric::temperature,
             .value = text(formatFixed(*s.sensors.cpuTemperature, 0)) + QStringLiteral("\u00b0C"),
             .detail = QStringLiteral("Thermal state ") + lowercase(s.sensors.thermalState),
             .values = of([](const MetricPoint& p) { return p.cpuTemp; }),
             .maxY = std::nullopt,
             .warn = hot(s.sensors.thermalState),
             .target = SidebarItem::sensors});
    return cards;
}

std::vector<double> heartbeatValues(const std::vector<MetricPoint>& points) {
    // The load is given for every point, so none is dropped: 100 points yield the last 60, and 20
    // points yield all 20.
    return series(points, heartbeatLength,
                  [](const MetricPoint& p) -> std::optional<double> { return p.cpu; });
}

} // namespace vellicor
