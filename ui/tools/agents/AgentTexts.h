#pragma once

// The texts of the coding-agents page that carry figures.

#include "model/SharedSnapshot.h"
#include "model/Time.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace vellicor {

// "9.5% CPU · 1.2 GB": percent of one core (it can pass 100), then the memory.
QString loadText(double cpu, std::uint64_t memory);

// "1 process started", "2 processes started".
QString processCountText(std::size_t count);

// How long a session has run, in the user's language: the two largest units that apply
// ("2 hours, 5 minutes", "42 seconds"). A start in the future counts as just now.
QString runningTimeText(Time started, Time now);

// How long until that text reads differently: to the next whole second, minute or hour, by
// the smallest unit it shows.
std::chrono::milliseconds untilRunningTimeChanges(Time started, Time now);

// The quit confirmation's title and message for the session held, or for none (while the
// dialog goes away): "Quit Claude Code?", "Ends the session and the 3 processes it started.
// Unsaved work in that session is lost."
QString quitTitle(const std::optional<AgentSession>& session);
QString quitMessage(const std::optional<AgentSession>& session);

} // namespace vellicor
