#pragma once

// The rules that say why the machine is slow. They run in a fixed order over one set of
// inputs, each adding at most a few findings (sixteen at most in all); the list is then
// sorted highest severity first, rule order kept within a severity, and is never empty: when
// nothing is wrong it holds the all-clear finding.

#include "fix/diagnosis/DiagnosisInputs.h"
#include "fix/diagnosis/Finding.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellicor {

// The names of apps a finding never offers to quit: the system's own, and the processes of
// the desktop session, whose end would end the user's session.
const std::set<std::string, std::less<>>& neverQuitNames();

// The addresses of the two settings links; opening them starts the desktop's disk-usage tool
// and its power settings.
inline constexpr std::string_view storageSettingsLink = "x-vellicor-settings:storage";
inline constexpr std::string_view batterySettingsLink = "x-vellicor-settings:battery";

// Largest average first; equal averages keep their order.
void sortAveragesDescending(std::vector<std::pair<std::string, double>>& averages);

std::vector<Finding> diagnose(const DiagnosisInputs& inputs);

} // namespace vellicor
