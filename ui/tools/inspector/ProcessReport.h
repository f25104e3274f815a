#pragma once

// The process report that the inspector saves: a CSV file of the inspector's 20 labelled
// facts, one line per fact under the header line "Field,Value". Every cell is quoted with its
// double quotes doubled, and one that begins with "=", "+", "-", "@", a tab or a carriage
// return gets a leading "'" so that no spreadsheet runs it as a formula; lines end in a line feed
// (the last one too), and the text is UTF-8 without a byte-order mark. A line feed inside a value
// stays inside its quotes, so a spreadsheet still reads one fact per record.

#include "sampling/probes/ProcessDetails.h"

#include <string>

namespace vellicor {

// The report's whole text.
std::string processReportCSV(const ProcessDetails& details);

// The file name the save dialog proposes: the process name, "-", the pid and ".csv". A "/" in
// the name (Linux kernel threads are named like "kworker/0:1") becomes "_", so the proposal
// names a file and not a folder.
std::string proposedReportName(const ProcessDetails& details);

} // namespace vellicor
