#include "platform/XdgAutostartEntry.h"

#include "platform/BundleIdentity.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vellicor {

namespace fs = std::filesystem;

XdgAutostartEntry::XdgAutostartEntry(fs::path entry, std::string program)
    : entry_(std::move(entry)), program_(std::move(program)) {}

fs::path XdgAutostartEntry::standardLocation() {
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        config = fs::path(home) / ".config";
    else
        return {};
    return config / "autostart" / (std::string(bundleIdentifier) + ".desktop");
}

std::string XdgAutostartEntry::execValue(const std::string& program) {
    // First the Exec key's own quoting: an argument holding a reserved character goes in
    // double quotes, where `"`, backquote, `$` and `\` take a backslash. A percent sign starts
    // a field code anywhere, so a literal one is doubled.
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = program.find_first_of(reserved) != std::string::npos;
    std::string argument = quote ? "\"" : "";
    for (char c : program) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
        argument += c;
        if (c == '%') argument += '%';
    }
    if (quote) argument += '"';
    // Then the escapes of every string value of the format, read before the Exec rules.
    std::string value;
    for (char c : argument) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string XdgAutostartEntry::content() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           std::string(appName) +
           "\n"
           "Exec=" +
           execValue(program_) +
           "\n"
           "Terminal=false\n";
}

std::optional<std::string> XdgAutostartEntry::registerItem() {
    if (entry_.empty()) return "no configuration folder";
    if (!createFolders(entry_.parent_path()) || !writeFileAtomically(entry_, content(), 0644))
        return std::string("cannot write ") + entry_.string();
    return std::nullopt;
}

std::optional<std::string> XdgAutostartEntry::unregisterItem() {
    if (entry_.empty()) return "no configuration folder";
    if (::unlink(entry_.c_str()) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

bool XdgAutostartEntry::isRegistered() {
    return !entry_.empty() && readFile(entry_, 64 * 1024) == content();
}

} // namespace vellicor
