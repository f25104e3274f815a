#include "cli/JsonOutput.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace vellicor {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// -1, 0 or 1 for two runs of digits compared as numbers of any length.
int compareDigitRuns(std::string_view a, std::string_view b) {
    auto strip = [](std::string_view s) {
        size_t i = 0;
        while (i + 1 < s.size() && s[i] == '0')
            ++i;
        return s.substr(i);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void appendIndent(std::string& out, int level) {
    out.append(static_cast<size_t>(level) * 2, ' ');
}

void appendNumber(std::string& out, const OrderedJson& value) {
    char buf[64];
    std::to_chars_result r{};
    if (value.is_number_unsigned())
        r = std::to_chars(buf, buf + sizeof buf, value.get<std::uint64_t>());
    else if (value.is_number_integer())
        r = std::to_chars(buf, buf + sizeof buf, value.get<std::int64_t>());
    else // the shortest text that reads back as the same double: 12, 0.1, 1e+20
        r = std::to_chars(buf, buf + sizeof buf, value.get<double>());
    out.append(buf, r.ptr);
}

void appendValue(std::string& out, const OrderedJson& value, int level) {
    if (value.is_object()) {
        std::vector<std::pair<std::string_view, const OrderedJson*>> members;
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            members.emplace_back(it.key(), &it.value());
        std::sort(members.begin(), members.end(),
                  [](const auto& a, const auto& b) { return jsonKeyLess(a.first, b.first); });
        out += "{\n";
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > 0) out += ",\n";
            appendIndent(out, level + 1);
            out += OrderedJson(members[i].first).dump();
            out += " : ";
            appendValue(out, *members[i].second, level + 1);
        }
        out += "\n";
        appendIndent(out, level);
        out += "}";
    } else if (value.is_array()) {
        out += "[\n";
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ",\n";
            first = false;
            appendIndent(out, level + 1);
            appendValue(out, element, level + 1);
        }
        out += "\n";
        appendIndent(out, level);
        out += "]";
    } else if (value.is_number()) {
        appendNumber(out, value);
    } else {
        // Strings, booleans and null; text is written as UTF-8 with the required escapes.
        out += value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    }
}

} // namespace

bool jsonKeyLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd]))
                ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd]))
                ++jEnd;
            if (int c = compareDigitRuns(a.substr(i, iEnd - i), b.substr(j, jEnd - j)); c != 0)
                return c < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size(); // the shorter one first
    return a < b; // equal but for case or leading zeros: a fixed order all the same
}

std::string prettyJsonText(const OrderedJson& value) {
    std::string out;
    appendValue(out, value, 0);
    return out;
}

} // namespace vellicor
