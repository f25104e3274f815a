#pragma once

// ICU is opened the first time a text or date function needs it, not when a program starts.
// Linked the usual way, ICU (with the C++ runtime it brings) costs every start of tavry and
// tavry-mcp about a millisecond of symbol binding, though most of their calls never sort,
// search or format a date. Its C interface is looked up by name in the library the headers
// were built for, so these are the very functions the linker would have bound. In a process
// that has ICU loaded already (the app, through Qt), the same library is used.
//
// Each table is null when its library cannot be opened; callers then fall back to a plain
// byte-wise behaviour.

#include <unicode/ubrk.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace vellicor {

// The part of libicuuc that the model uses: UTF-8 conversion, case, normalization and
// character boundaries.
struct IcuCommon {
    decltype(&::u_strFromUTF8WithSub) strFromUTF8WithSub;
    decltype(&::u_strToUTF8WithSub) strToUTF8WithSub;
    decltype(&::u_strFoldCase) strFoldCase;
    decltype(&::u_strToLower) strToLower;
    decltype(&::u_strFindFirst) strFindFirst;
    decltype(&::u_countChar32) countChar32;
    decltype(&::uloc_getDefault) locGetDefault;
    decltype(&::uloc_getVariant) locGetVariant;
    decltype(&::unorm2_getNFDInstance) norm2GetNFDInstance;
    decltype(&::unorm2_normalize) norm2Normalize;
    decltype(&::ubrk_open) brkOpen;
    decltype(&::ubrk_close) brkClose;
    decltype(&::ubrk_setText) brkSetText;
    decltype(&::ubrk_first) brkFirst;
    decltype(&::ubrk_next) brkNext;
};

// The part of libicui18n that the model uses: collation and date formats.
struct IcuI18n {
    decltype(&::ucol_open) colOpen;
    decltype(&::ucol_close) colClose;
    decltype(&::ucol_setStrength) colSetStrength;
    decltype(&::ucol_strcollUTF8) colStrcollUTF8;
    decltype(&::udat_open) datOpen;
    decltype(&::udat_close) datClose;
    decltype(&::udat_format) datFormat;
};

// Opened once per process, on the first call; safe from any thread.
const IcuCommon* icuCommon();
const IcuI18n* icuI18n();

} // namespace vellicor
