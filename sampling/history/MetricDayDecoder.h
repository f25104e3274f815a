#pragma once

// Reads a machine history day file (a JSON array of MetricPoint, dates in seconds since 1970)
// in the form the app writes it, straight off the text: a year of such files is what the
// history page reads for its longest range. A file in any other form (a key unknown or given
// twice, a number or date that needs the careful reading, text that is not JSON) is not read
// here; the records' general JSON rules read it then.

#include "model/MetricPoint.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vellicor {

class MetricDayDecoder {
public:
    // The points of a day file's text, or none when the text is not in the app's own form.
    static std::optional<std::vector<MetricPoint>> decode(std::string_view text);
};

} // namespace vellicor
