#include "ui/tools/inspector/ProcessReport.h"

#include <algorithm>
#include <string_view>

namespace vellicor {

namespace {

void appendQuoted(std::string& out, const std::string& cell) {
    out += '"';
    // A spreadsheet reads a cell that begins so as a formula (a command line of
    // "=HYPERLINK(...)" would become a link): the quote mark keeps it text.
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        out += '\'';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string processReportCSV(const ProcessDetails& details) {
    std::string text = "Field,Value\n";
    for (const auto& [label, value] : inspectorRows(details)) {
        appendQuoted(text, label);
        text += ',';
        appendQuoted(text, value);
        text += '\n';
    }
    return text;
}

std::string proposedReportName(const ProcessDetails& details) {
    std::string name = details.name;
    std::replace(name.begin(), name.end(), '/', '_');
    return name + "-" + std::to_string(details.pid) + ".csv";
}

} // namespace vellicor
