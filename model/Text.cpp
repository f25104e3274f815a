#include "model/Text.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace vellicor {

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// ICU collators and break iterators are not safe to share between threads; each thread that
// sorts or counts keeps its own.
icu::Collator* threadCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        // Under the C or POSIX locale ICU picks en_US_POSIX, whose collation orders by code
        // point (case first); the root collation is the neutral order such users expect.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (c) c->setStrength(icu::Collator::SECONDARY); // case is a tertiary difference
        return c;
    }();
    return collator.get();
}

icu::BreakIterator* threadCharacterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> b(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) b.reset();
        return b;
    }();
    return it.get();
}

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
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
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return false;
    icu::UnicodeString na = nfd->normalize(toUnicode(a), status);
    icu::UnicodeString nb = nfd->normalize(toUnicode(b), status);
    return U_SUCCESS(status) && na == nb;
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    icu::Collator* collator = threadCollator();
    if (!collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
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
    icu::BreakIterator* it = threadCharacterIterator();
    icu::UnicodeString u = toUnicode(text);
    if (!it) return static_cast<std::size_t>(u.countChar32());
    it->setText(u);
    std::size_t count = 0;
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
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
    icu::UnicodeString u = toUnicode(text);
    icu::BreakIterator* it = threadCharacterIterator();
    int32_t end = 0;
    if (it) {
        it->setText(u);
        end = it->first();
        for (size_t n = 0; n < count; ++n) {
            int32_t next = it->next();
            if (next == icu::BreakIterator::DONE) break;
            end = next;
        }
    } else {
        end = u.moveIndex32(0, static_cast<int32_t>(std::min<size_t>(count, INT32_MAX)));
    }
    std::string out;
    u.tempSubString(0, end).toUTF8String(out);
    return out;
}

bool caseInsensitiveContains(std::string_view text, std::string_view needle) {
    return CaseInsensitiveSearch(needle).foundIn(text);
}

CaseInsensitiveSearch::CaseInsensitiveSearch(std::string_view needle) {
    icu::UnicodeString pattern = toUnicode(needle);
    pattern.foldCase();
    folded_.assign(pattern.getBuffer(), static_cast<std::size_t>(pattern.length()));
}

bool CaseInsensitiveSearch::foundIn(std::string_view text) const {
    if (folded_.empty()) return false;
    icu::UnicodeString haystack = toUnicode(text);
    haystack.foldCase();
    // A read-only alias of the folded needle: no copy per text.
    const icu::UnicodeString pattern(false, folded_.data(), static_cast<int32_t>(folded_.size()));
    return haystack.indexOf(pattern) >= 0;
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
