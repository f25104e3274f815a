#include "model/Time.h"

#include "model/IcuLibrary.h"
#include "model/TextFields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <type_traits>

namespace vellicor {

namespace {

using std::chrono::days;
using std::chrono::duration;
using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::hh_mm_ss;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::year_month_day;

} // namespace

double secondsSince1970(Time t) {
    return duration<double>(t.time_since_epoch()).count();
}

Time timeFromSecondsSince1970(double s) {
    if (!std::isfinite(s)) return Time{};
    // Clamp to what the clock's 64-bit nanosecond count can hold (about ±292 years).
    constexpr double limit = 9.2e9;
    if (s > limit) s = limit;
    if (s < -limit) s = -limit;
    return Time{duration_cast<Time::duration>(duration<double>(s))};
}

// Both directions are calendar arithmetic (days from and to a civil date), not gmtime and
// timegm: a snapshot holds a date for each of its hundreds of processes, and tavry reads and
// writes them all on every call.
void writeISO8601(Time t, char (&out)[20]) {
    const auto secs = floor<seconds>(t);
    const auto day = floor<days>(secs);
    const year_month_day date{day};
    const hh_mm_ss clock{secs - day};
    auto put = [&](std::size_t at, std::size_t width, long value) {
        for (std::size_t i = at + width; i-- > at; value /= 10)
            out[i] = static_cast<char>('0' + value % 10);
    };
    // Every year a Time can hold (1677 to 2262) takes four digits.
    put(0, 4, static_cast<int>(date.year()));
    out[4] = '-';
    put(5, 2, static_cast<unsigned>(date.month()));
    out[7] = '-';
    put(8, 2, static_cast<unsigned>(date.day()));
    out[10] = 'T';
    put(11, 2, clock.hours().count());
    out[13] = ':';
    put(14, 2, clock.minutes().count());
    out[16] = ':';
    put(17, 2, static_cast<long>(clock.seconds().count()));
    out[19] = 'Z';
}

std::string formatISO8601(Time t) {
    char text[20];
    writeISO8601(t, text);
    return std::string(text, sizeof text);
}

std::optional<Time> parseISO8601(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss[.fraction]Z
    int year, month, day, hour, minute, second;
    if (text.size() < 20) return std::nullopt;
    auto readDigits = [](std::string_view t, size_t at, size_t count, int& out) {
        auto value = parseFixedDigits(t, at, count);
        if (value) out = *value;
        return value.has_value();
    };
    if (!readDigits(text, 0, 4, year) || text[4] != '-' || !readDigits(text, 5, 2, month) ||
        text[7] != '-' || !readDigits(text, 8, 2, day) || text[10] != 'T' ||
        !readDigits(text, 11, 2, hour) || text[13] != ':' || !readDigits(text, 14, 2, minute) ||
        text[16] != ':' || !readDigits(text, 17, 2, second))
        return std::nullopt;
    size_t at = 19;
    long long nanos = 0;
    if (text[at] == '.') {
        ++at;
        size_t digits = 0;
        long long scale = 100000000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (scale > 0) {
                nanos += (text[at] - '0') * scale;
                scale /= 10;
            }
            ++at;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
    }
    if (at + 1 != text.size() || text[at] != 'Z') return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;

    const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                              std::chrono::day(unsigned(day))};
    if (!date.ok()) return std::nullopt; // Feb 30 and the like
    // A leap second counts as the first second of the next minute, except at the end of a day,
    // where it would move the date itself.
    if (second == 60 && hour == 23 && minute == 59) return std::nullopt;
    const std::int64_t secs = std::int64_t{sys_days(date).time_since_epoch().count()} * 86400 +
                              hour * 3600 + minute * 60 + second;
    // A Time counts nanoseconds in 64 bits: about 1677 to 2262. A date outside that range
    // cannot be held and is refused like any other bad date, never wrapped around.
    static_assert(std::is_same_v<Time::duration, std::chrono::nanoseconds>);
    std::int64_t whole = secs, fraction = nanos;
    if (whole < 0 && fraction > 0) { // the earliest instants need the fraction to fit
        whole += 1;
        fraction -= 1'000'000'000;
    }
    std::int64_t count;
    if (__builtin_mul_overflow(whole, std::int64_t{1'000'000'000}, &count) ||
        __builtin_add_overflow(count, fraction, &count))
        return std::nullopt;
    return Time{std::chrono::nanoseconds(count)};
}

std::string localDayString(Time t) {
    std::time_t secs = floor<seconds>(t.time_since_epoch()).count();
    std::tm tm{};
    localtime_r(&secs, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string formatLocalized(Time t, DateStyle date, DateStyle time) {
    const IcuCommon* icu = icuCommon();
    const IcuI18n* i18n = icuI18n();
    if (!icu || !i18n) return formatISO8601(t);
    auto icuStyle = [](DateStyle style) {
        switch (style) {
        case DateStyle::none:
            return UDAT_NONE;
        case DateStyle::shortStyle:
            return UDAT_SHORT;
        case DateStyle::mediumStyle:
            return UDAT_MEDIUM;
        }
        return UDAT_NONE;
    };
    // No locale and no zone: ICU's defaults, which it takes from the environment.
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format =
        i18n->datOpen(icuStyle(time), icuStyle(date), nullptr, nullptr, -1, nullptr, -1, &status);
    if (U_FAILURE(status) || !format) {
        if (format) i18n->datClose(format);
        return formatISO8601(t);
    }
    const UDate when = secondsSince1970(t) * 1000.0;
    std::u16string text(64, u'\0');
    int32_t length = i18n->datFormat(format, when, text.data(), static_cast<int32_t>(text.size()),
                                     nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = i18n->datFormat(format, when, text.data(), length, nullptr, &status);
    }
    i18n->datClose(format);
    if (U_FAILURE(status)) return formatISO8601(t);
    std::string out(static_cast<std::size_t>(length) * 3, '\0');
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    icu->strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &bytes, text.data(), length,
                          0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return formatISO8601(t);
    out.resize(static_cast<std::size_t>(bytes));
    return out;
}

} // namespace vellicor
