#include "model/IcuLibrary.h"

#include <dlfcn.h>
#include <optional>
#include <unicode/uvernum.h>

// ICU's headers rename every function after the library's version (u_strFoldCase is
// u_strFoldCase_72); spelling the macro out gives the name the library exports.
#define VELLICOR_ICU_TEXT(x) #x
#define VELLICOR_ICU_NAME(x) VELLICOR_ICU_TEXT(x)
#define VELLICOR_ICU_SONAME(library) "lib" library ".so." VELLICOR_ICU_NAME(U_ICU_VERSION_MAJOR_NUM)

namespace vellicor {

namespace {

// Finds each function of a table in one library; false when the library or any function is
// missing. The library stays open for the life of the process.
class Binder {
public:
    explicit Binder(const char* soname) : library_(::dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {}

    template <class F> void operator()(F& slot, const char* name) {
        slot = library_ ? reinterpret_cast<F>(::dlsym(library_, name)) : nullptr;
        if (!slot) complete_ = false;
    }

    bool complete() const { return library_ && complete_; }

private:
    void* library_;
    bool complete_ = true;
};

#define VELLICOR_ICU_BIND(slot, function) bind(slot, VELLICOR_ICU_NAME(function))

std::optional<IcuCommon> openCommon() {
    IcuCommon t{};
    Binder bind(VELLICOR_ICU_SONAME("icuuc"));
    VELLICOR_ICU_BIND(t.strFromUTF8WithSub, u_strFromUTF8WithSub);
    VELLICOR_ICU_BIND(t.strToUTF8WithSub, u_strToUTF8WithSub);
    VELLICOR_ICU_BIND(t.strFoldCase, u_strFoldCase);
    VELLICOR_ICU_BIND(t.strToLower, u_strToLower);
    VELLICOR_ICU_BIND(t.strFindFirst, u_strFindFirst);
    VELLICOR_ICU_BIND(t.countChar32, u_countChar32);
    VELLICOR_ICU_BIND(t.locGetDefault, uloc_getDefault);
    VELLICOR_ICU_BIND(t.locGetVariant, uloc_getVariant);
    VELLICOR_ICU_BIND(t.norm2GetNFDInstance, unorm2_getNFDInstance);
    VELLICOR_ICU_BIND(t.norm2Normalize, unorm2_normalize);
    VELLICOR_ICU_BIND(t.brkOpen, ubrk_open);
    VELLICOR_ICU_BIND(t.brkClose, ubrk_close);
    VELLICOR_ICU_BIND(t.brkSetText, ubrk_setText);
    VELLICOR_ICU_BIND(t.brkFirst, ubrk_first);
    VELLICOR_ICU_BIND(t.brkNext, ubrk_next);
    if (!bind.complete()) return std::nullopt;
    return t;
}

std::optional<IcuI18n> openI18n() {
    IcuI18n t{};
    Binder bind(VELLICOR_ICU_SONAME("icui18n"));
    VELLICOR_ICU_BIND(t.colOpen, ucol_open);
    VELLICOR_ICU_BIND(t.colClose, ucol_close);
    VELLICOR_ICU_BIND(t.colSetStrength, ucol_setStrength);
    VELLICOR_ICU_BIND(t.colStrcollUTF8, ucol_strcollUTF8);
    VELLICOR_ICU_BIND(t.datOpen, udat_open);
    VELLICOR_ICU_BIND(t.datClose, udat_close);
    VELLICOR_ICU_BIND(t.datFormat, udat_format);
    if (!bind.complete()) return std::nullopt;
    return t;
}

} // namespace

const IcuCommon* icuCommon() {
    static const std::optional<IcuCommon> table = openCommon();
    return table ? &*table : nullptr;
}

const IcuI18n* icuI18n() {
    static const std::optional<IcuI18n> table = openI18n();
    return table ? &*table : nullptr;
}

} // namespace vellicor
