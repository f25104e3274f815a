/*
 * Takes the verdict from one pass that collects the slowing findings and counts the informational
 * ones; the first case that fits then returns its two lines.
 */
#include "fix/diagnosis/DiagnosisHeadline.h"

namespace vellicor {

DiagnosisHeadline diagnosisHeadline(const std::vector<Finding>& findings) {
    std::vector<const Finding*> slowing;
    std::size_t informational = 0;
    for (const auto& f : findings) {
        if (f.severity == Finding::Severity::warning || f.severity == Finding::Severity::critical)
            slowing.push_back(&f);
        else if (f.severity == Finding::Severity::info)
            ++informational;
    }

    // Relies on the sort: a good finding in front means nothing worse follows.
    if (!findings.empty() && findings.front().severity == Finding::Severity::good)
        return {"Running smoothly", "Nothing is slowing your computer down right now."};

    if (!slowing.empty()) {
        const std::size_t n = slowing.size();
        std::string headline =
            std::to_string(n) + " thing" + (n == 1 ? " is" : "s are") + " slowing your computer";
        // With three slowing findings the headline counts 3, but only the first two are named.
        std::string subline = slowing[0]->title;
        if (n >= 2) subline += " \u00b7 " + slowing[1]->title;
        return {std::move(headline), std::move(subline)};
    }

    // An empty list also ends here, as "0 things worth knowing."
    const std::size_t m = informational;
    return {"Mostly fine", std::to_string(m) + " thing" + (m == 1 ? "" : "s") + " worth knowing."};
}

} // namespace vellicor
