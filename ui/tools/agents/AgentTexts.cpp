/*
 * Turns an agent session's figures into display text. The running time is the involved part:
 * elapsed clamps the span at zero, largestShown and smallestShown pick one or two neighbouring
 * units from the table, and ICU words them. untilRunningTimeChanges uses the same choice of unit,
 * so the wait it returns matches the text runningTimeText gives for the same times.
 */
#include "ui/tools/agents/AgentTexts.h"

#include "model/Formatters.h"

#include <memory>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <vector>

namespace vellicor {

namespace {

using std::chrono::milliseconds;

milliseconds elapsed(Time started, Time now) {
    return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(now - started));
}

struct Unit {
    std::int64_t ms;
    icu::MeasureUnit* (*make)(UErrorCode&);
};

// Largest first: largestShown stops at the first match, and smallestShown takes the next entry as
// the smaller unit.
const Unit units[] = {
    {86'400'000, &icu::MeasureUnit::createDay},
    {3'600'000, &icu::MeasureUnit::createHour},
    {60'000, &icu::MeasureUnit::createMinute},
    {1'000, &icu::MeasureUnit::createSecond},
};

// The index in `units` of the largest unit that applies (seconds when none does).
std::size_t largestShown(milliseconds span) {
    for (std::size_t i = 0; i < std::size(units); ++i)
        if (span.count() >= units[i].ms) return i;
    return std::size(units) - 1;
}

// The index of the smallest unit the text shows: the one after the largest, if any.
std::size_t smallestShown(milliseconds span) {
    return std::min(largestShown(span) + 1, std::size(units) - 1);
}

} // namespace

QString loadText(double cpu, std::uint64_t memory) {
    return QString::fromStdString(formatPercent(cpu) + " CPU \u00b7 " +
                                  formatBytes(static_cast<double>(memory)));
}

QString processCountText(std::size_t count) {
    return QStringLiteral("%1 process%2 started").arg(count).arg(count == 1 ? "" : "es");
}

QString runningTimeText(Time started, Time now) {
    const milliseconds span = elapsed(started, now);
    const std::size_t first = largestShown(span), last = smallestShown(span);
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    std::int64_t rest = span.count();
    for (std::size_t i = first; i <= last; ++i) {
        // 7,530,000 ms starts at hours: 2, with 330,000 left, which gives 5 minutes; the last
        // 30,000 are dropped.
        const std::int64_t amount = rest / units[i].ms;
        rest %= units[i].ms;
        // A zero in the smaller unit is left out: "2 hours", not "2 hours, 0 minutes".
        if (i > first && amount == 0) continue;
        // The Measure takes ownership of the unit that make returns.
        measures.emplace_back(icu::Formattable(amount), units[i].make(status), status);
    }
    icu::MeasureFormat format(icu::Locale::getDefault(), UMEASFMT_WIDTH_WIDE, status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    // ICU calls that receive a failed status do nothing and leave it set, so one check here covers
    // them all.
    if (U_FAILURE(status)) return QStringLiteral("%1 seconds").arg(span.count() / 1000);
    // Both sides hold UTF-16, and the length is given because getBuffer() need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

milliseconds untilRunningTimeChanges(Time started, Time now) {
    const milliseconds span = elapsed(started, now);
    const std::int64_t step = units[smallestShown(span)].ms;
    // From 1 ms to a whole step, never 0: at 7,530,000 ms the step is a minute, 30,000 ms of it
    // have passed and 30,000 remain.
    return milliseconds(step - span.count() % step);
}

QString quitTitle(const std::optional<AgentSession>& session) {
    return QStringLiteral("Quit %1?")
        .arg(session ? QString::fromStdString(session->tool) : QStringLiteral("this agent"));
}

QString quitMessage(const std::optional<AgentSession>& session) {
    const std::size_t count = session ? session->children.size() : 0;
    return QStringLiteral("Ends the session and the %1 process%2 it started. Unsaved work in "
                          "that session is lost.")
        .arg(count)
        .arg(count == 1 ? "" : "es");
}

} // namespace vellicor
