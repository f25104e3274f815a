#pragma once

// The verdict over a check's findings (sorted highest severity first), for the header of the
// diagnosis page: a headline and a line under it.

#include "fix/diagnosis/Finding.h"

#include <string>
#include <vector>

namespace vellicor {

struct DiagnosisHeadline {
    std::string headline;
    std::string subline;
};

// "Running smoothly" for the all-clear finding; "N things are slowing your computer" with the first
// one or two of them named when any finding is a warning or critical; else "Mostly fine" with
// the number of findings worth knowing. Any list is accepted, the empty one included.
DiagnosisHeadline diagnosisHeadline(const std::vector<Finding>& findings);

} // namespace vellicor
