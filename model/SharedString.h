#pragma once

// An immutable text whose copies share one buffer. The per-app history repeats the same few
// app ids and names in each of a month's 43,200 minute buckets; shared, each is allocated once
// per reader instead of once per minute, and a copied record costs a reference count.
//
// Reads as a `const std::string&`, so code that only looks at the text need not know the
// difference. Equality is by the bytes; records compare their fields by canonical
// equivalence as they do for plain strings (model/Record.h).

#include <memory>
#include <string>
#include <string_view>

namespace vellicor {

class SharedString {
public:
    SharedString() = default;
    SharedString(std::string text)
        : text_(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
    SharedString(const char* text) : SharedString(std::string(text)) {}
    explicit SharedString(std::string_view text) : SharedString(std::string(text)) {}

    const std::string& str() const { return text_ ? *text_ : empty_(); }
    operator const std::string&() const { return str(); }
    std::string_view view() const { return str(); }
    bool empty() const { return !text_; }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }

    // Whether both share one buffer: equal without comparing the bytes.
    bool sharesWith(const SharedString& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedString& a, const SharedString& b) {
        return a.sharesWith(b) || a.str() == b.str();
    }
    friend bool operator==(const SharedString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedString& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedString& a, const char* b) { return a.view() == b; }

private:
    static const std::string& empty_() {
        static const std::string none;
        return none;
    }
    std::shared_ptr<const std::string> text_; // null for the empty text
};

} // namespace vellicor

template <> struct std::hash<vellicor::SharedString> {
    std::size_t operator()(const vellicor::SharedString& s) const noexcept {
        return std::hash<std::string_view>{}(s.view());
    }
};
