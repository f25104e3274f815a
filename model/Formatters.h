#pragma once

// The texts every program shows for bytes, rates, percentages and minutes. Independent of the
// process locale: the decimal separator is always ".".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vellicor {

// "1023 B", "1.5 KB", "100 KB", "2000 TB".
std::string formatBytes(double bytes);

// "0K", "1.0M", "10M", "1.0G": no blank, for tight places.
std::string formatBytesCompact(double bytes);

// Takes a value already in percent: "9.9%", "10%", "250%".
std::string formatPercent(double percent);

// "Calculating…" when absent, "59m", "2h 5m".
std::string formatMinutes(std::optional<std::int64_t> minutes);

// "0 KB/s" below 1024 bytes per second, else the bytes text and "/s".
std::string formatRate(double bytesPerSecond);

// printf's "%.Nf" in the C locale (exact value, halves to even); "nan" and "inf" as printf.
std::string formatFixed(double value, int decimals);

// The path with the home folder written as "~" ("~/Projects/app"); a path outside home as is.
std::string abbreviatingWithTilde(const std::filesystem::path& path,
                                  const std::filesystem::path& home);

} // namespace vellicor
