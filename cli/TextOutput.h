#pragma once

// The text tavry prints: the help, the summary with its bars, the apps, ports and agents
// tables and the staleness note. Every function returns the text (lines end in a line feed)
// so that the caller writes it in one go.

#include "model/SharedSnapshot.h"
#include "model/Time.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

enum class Align { left, right };

std::string usageText();

// One table cell: cut to `width` user-perceived characters (the last one an ellipsis) when
// longer, then padded with blanks to exactly `width`.
std::string fitCell(std::string_view text, std::size_t width, Align align);

// A bar of `width` characters, filled in proportion to `fraction` (clamped to 0...1, rounded
// half away from zero; NaN counts as 0).
std::string meterBar(int width, double fraction);

// The busiest apps by `key`, the first `limit` of them.
std::vector<AppUsage> topApps(const std::vector<AppUsage>& apps, std::string_view key,
                              std::int64_t limit);

// Header and one row per app, in the given order.
std::string appsTable(const std::vector<AppUsage>& apps);

// The summary lines, an empty line and the 8 busiest apps (as JSON when `jsonApps`).
std::string summaryText(const Snapshot& snapshot, bool jsonApps);

std::string portsText(const std::vector<ListeningPort>& ports);

// `home` is written as "~" at the start of the session folders.
std::string agentsText(const std::vector<AgentSession>& agents, std::string_view home);

// The note for standard error when the snapshot is more than 60 seconds old, else "".
std::string stalenessWarning(Time snapshotDate, Time now);

} // namespace vellicor
