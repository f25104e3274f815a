#include "model/Text.h"

#include "model/IcuLibrary.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace vellicor {

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

int32_t length32(std::size_t n) {
    return static_cast<int32_t>(std::min<std::size_t>(n, INT32_MAX));
}

// Runs an ICU call that writes UTF-16 into a buffer and returns the length it needs: once into
// a buffer of the guessed size, and again when ICU asks for more. Absent when the call fails.
template <class Write> std::optional<std::u16string> writtenByIcu(std::size_t guess, Write write) {
    std::u16string out(guess, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(out.data(), length32(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = write(out.data(), length, &status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// UTF-8 text as ICU works on it, in UTF-16; each ill-formed sequence becomes U+FFFD, as in
// ICU's own strings. UTF-16 never takes more units than UTF-8 takes bytes.
std::u16string toUtf16(const IcuCommon& icu, std::string_view s) {
    auto text = writtenByIcu(s.size(), [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        int32_t length = 0;
        icu.strFromUTF8WithSub(dest, capacity, &length, s.data(), length32(s.size()), 0xFFFD,
                               nullptr, status);
        return length;
    });
    return text ? std::move(*text) : std::u16string();
}

std::string toUtf8(const IcuCommon& icu, std::u16string_view s) {
    std::string out(s.size() * 3, '\0'); // at most three bytes for each UTF-16 unit
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    icu.strToUTF8WithSub(out.data(), length32(out.size()), &length, s.data(), length32(s.size()),
                         0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::string();
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Full Unicode case folding, the same for every language.
std::optional<std::u16string> folded(const IcuCommon& icu, std::u16string_view s) {
    return writtenByIcu(s.size() + s.size() / 4 + 8,
                        [&](UChar* dest, int32_t capacity, UErrorCode* status) {
                            return icu.strFoldCase(dest, capacity, s.data(), length32(s.size()),
                                                   U_FOLD_CASE_DEFAULT, status);
                        });
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct CollatorCloser {
    void operator()(UCollator* c) const { icuI18n()->colClose(c); }
};
struct BreakIteratorCloser {
    void operator()(UBreakIterator* b) const { icuCommon()->brkClose(b); }
};

// ICU collators and break iterators are not safe to share between threads; each thread that
// sorts or counts keeps its own.
UCollator* threadCollator() {
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator{[]() -> UCollator* {
        const IcuCommon* icu = icuCommon();
        const IcuI18n* i18n = icuI18n();
        if (!icu || !i18n) return nullptr;
        // Under the C or POSIX locale ICU picks en_US_POSIX, whose collation orders by code
        // point (case first); the root collation (the empty name) is the neutral order such
        // users expect.
        const char* locale = icu->locGetDefault();
        char variant[ULOC_FULLNAME_CAPACITY] = "";
        UErrorCode status = U_ZERO_ERROR;
        icu->locGetVariant(locale, variant, sizeof variant, &status);
        if (U_SUCCESS(status) && std::string_view(variant) == "POSIX") locale = "";
        status = U_ZERO_ERROR;
        UCollator* c = i18n->colOpen(locale, &status);
        if (U_FAILURE(status) || !c) {
            if (c) i18n->colClose(c);
            status = U_ZERO_ERROR;
            c = i18n->colOpen("", &status);
            if (U_FAILURE(status)) {
                if (c) i18n->colClose(c);
                return nullptr;
            }
        }
        if (c) i18n->colSetStrength(c, UCOL_SECONDARY); // case is a tertiary difference
        return c;
    }()};
    return collator.get();
}

UBreakIterator* threadCharacterIterator() {
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> it{[]() -> UBreakIterator* {
        const IcuCommon* icu = icuCommon();
        if (!icu) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* b = icu->brkOpen(UBRK_CHARACTER, "", nullptr, 0, &status); // root rules
        if (U_FAILURE(status)) {
            if (b) icu->brkClose(b);
            return nullptr;
        }
        return b;
    }()};
    return it.get();
}

// The UTF-16 offset that ends the first `count` characters of the text: grapheme clusters,
// or code points when ICU has no character boundaries to give.
int32_t graphemeEnd(const IcuCommon& icu, std::u16string_view u, std::size_t count) {
    UBreakIterator* it = threadCharacterIterator();
    if (!it) {
        int32_t end = 0;
        const int32_t length = length32(u.size());
        for (std::size_t n = 0; n < count && end < length; ++n)
            U16_FWD_1(u.data(), end, length);
        return end;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu.brkSetText(it, u.data(), length32(u.size()), &status);
    if (U_FAILURE(status)) return 0;
    int32_t end = icu.brkFirst(it);
    for (std::size_t n = 0; n < count; ++n) {
        int32_t next = icu.brkNext(it);
        if (next == UBRK_DONE) break;
        end = next;
    }
    return end;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        // ASCII, by far the most of it, eight bytes at a time.
        for (std::uint64_t word; i + 8 <= length; i += 8) {
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080) break;
        }
        if (int32_t rest = length - i; rest < 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, s + i, static_cast<std::size_t>(rest));
            if (!(word & 0x8080808080808080)) break;
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string sanitizeUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    std::string out;
    out.reserve(bytes.size() + 8);
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD"; // U+FFFD for each maximal ill-formed subpart
        else
            out.append(bytes.data() + start, static_cast<size_t>(i - start));
    }
    return out;
}

bool textEquals(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isAscii(a) && isAscii(b)) return false; // ASCII has no composed forms
    const IcuCommon* icu = icuCommon();
    if (!icu) return false;
    UErrorCode found = U_ZERO_ERROR;
    const UNormalizer2* nfd = icu->norm2GetNFDInstance(&found);
    if (U_FAILURE(found)) return false;
    auto decomposed = [&](std::string_view s) {
        const std::u16string u = toUtf16(*icu, s);
        return writtenByIcu(u.size() + u.size() / 2 + 8, [&](UChar* dest, int32_t capacity,
                                                             UErrorCode* status) {
            return icu->norm2Normalize(nfd, u.data(), length32(u.size()), dest, capacity, status);
        });
    };
    auto na = decomposed(a);
    auto nb = decomposed(b);
    return na && nb && *na == *nb;
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    UCollator* collator = threadCollator();
    if (!collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = icuI18n()->colStrcollUTF8(collator, a.data(), length32(a.size()), b.data(),
                                                   length32(b.size()), &status);
    if (U_FAILURE(status)) return a.compare(b);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::size_t graphemeCount(std::string_view text) {
    if (isAscii(text)) {
        // "\r\n" is one grapheme; otherwise every ASCII byte is one.
        std::size_t n = text.size();
        for (size_t i = 1; i < text.size(); ++i)
            if (text[i - 1] == '\r' && text[i] == '\n') --n;
        return n;
    }
    const IcuCommon* icu = icuCommon();
    if (!icu) { // code points, counted by their first bytes
        return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    }
    const std::u16string u = toUtf16(*icu, text);
    UBreakIterator* it = threadCharacterIterator();
    if (!it) return static_cast<std::size_t>(icu->countChar32(u.data(), length32(u.size())));
    UErrorCode status = U_ZERO_ERROR;
    icu->brkSetText(it, u.data(), length32(u.size()), &status);
    if (U_FAILURE(status))
        return static_cast<std::size_t>(icu->countChar32(u.data(), length32(u.size())));
    std::size_t count = 0;
    for (int32_t p = icu->brkNext(it); p != UBRK_DONE; p = icu->brkNext(it))
        ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (isAscii(text)) {
        // Every ASCII byte is one character except "\r\n", which is one.
        size_t at = 0;
        for (size_t n = 0; n < count && at < text.size(); ++n)
            at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
        return std::string(text.substr(0, at));
    }
    const IcuCommon* icu = icuCommon();
    if (!icu) { // whole code points, by their first bytes
        size_t at = 0;
        for (size_t n = 0; at < text.size(); ++at) {
            if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && n++ == count) break;
        }
        return std::string(text.substr(0, at));
    }
    const std::u16string u = toUtf16(*icu, text);
    return toUtf8(*icu, std::u16string_view(u).substr(0, graphemeEnd(*icu, u, count)));
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) return asciiLowercased(text);
    const IcuCommon* icu = icuCommon();
    if (!icu) return asciiLowercased(text);
    const std::u16string u = toUtf16(*icu, text);
    auto lower = writtenByIcu(
        u.size() + u.size() / 4 + 8, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
            return icu->strToLower(dest, capacity, u.data(), length32(u.size()), "", status);
        });
    return lower ? toUtf8(*icu, *lower) : std::string();
}

bool caseInsensitiveContains(std::string_view text, std::string_view needle) {
    return CaseInsensitiveSearch(needle).foundIn(text);
}

CaseInsensitiveSearch::CaseInsensitiveSearch(std::string_view needle) {
    if (const IcuCommon* icu = icuCommon()) {
        if (auto f = folded(*icu, toUtf16(*icu, needle))) folded_ = std::move(*f);
    } else {
        asciiNeedle_ = asciiLowercased(needle);
    }
}

bool CaseInsensitiveSearch::foundIn(std::string_view text) const {
    const IcuCommon* icu = icuCommon();
    if (!icu)
        return !asciiNeedle_.empty() &&
               asciiLowercased(text).find(asciiNeedle_) != std::string::npos;
    if (folded_.empty()) return false;
    auto haystack = folded(*icu, toUtf16(*icu, text));
    return haystack && icu->strFindFirst(haystack->data(), length32(haystack->size()),
                                         folded_.data(), length32(folded_.size())) != nullptr;
}

std::string replacingControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\uFFFD";
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += "\uFFFD"; // U+0080...U+009F, the C1 controls (CSI among them)
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace vellicor
