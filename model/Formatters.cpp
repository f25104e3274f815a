#include "model/Formatters.h"

#include <charconv>
#include <cmath>

namespace vellicor {

std::string formatFixed(double value, int decimals) {
    // to_chars with a precision behaves as printf in the "C" locale, whatever locale the
    // process runs under. 330 digits hold the largest double written without an exponent.
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "?";
    return std::string(buf, result.ptr);
}

std::string formatBytes(double x) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    if (x >= 1024) {
        double v = x / 1024;
        int u = 1;
        while (v >= 1024 && u < 4) {
            v /= 1024;
            ++u;
        }
        return formatFixed(v, v >= 100 ? 0 : 1) + " " + units[u];
    }
    // The integer part, truncated toward zero. Written through the float formatter so that
    // values beyond the 64-bit range, infinities and NaN cannot overflow a conversion.
    double whole = std::trunc(x);
    if (whole == 0) whole = 0; // -0.5 gives "0 B", not "-0 B"
    return formatFixed(whole, 0) + " B";
}

std::string formatBytesCompact(double x) {
    constexpr double gib = 1073741824.0;
    constexpr double mib = 1048576.0;
    if (x >= gib) return formatFixed(x / gib, 1) + "G";
    if (x >= mib) return formatFixed(x / mib, x >= 10 * mib ? 0 : 1) + "M";
    return formatFixed(x / 1024, 0) + "K";
}

std::string formatPercent(double x) {
    return formatFixed(x, x >= 10 ? 0 : 1) + "%";
}

std::string formatMinutes(std::optional<std::int64_t> minutes) {
    if (!minutes) return "Calculating\u2026";
    std::int64_t m = *minutes;
    if (m < 60) return std::to_string(m) + "m";
    return std::to_string(m / 60) + "h " + std::to_string(m % 60) + "m";
}

std::string formatRate(double x) {
    if (!(x >= 1024)) return "0 KB/s"; // also NaN: a rate that could not be read shows as none
    return formatBytes(x) + "/s";
}

std::string abbreviatingWithTilde(const std::filesystem::path& path,
                                  const std::filesystem::path& home) {
    const std::string text = path.string();
    const std::string base = home.string();
    if (base.empty() || base == "/") return text;
    if (text == base) return "~";
    if (text.starts_with(base) && text[base.size()] == '/') return "~" + text.substr(base.size());
    return text;
}

} // namespace vellicor
