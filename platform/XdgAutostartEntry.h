#pragma once

// The login item as a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), which the desktop starts at login.
// Its Exec line runs the given program, quoted by the rules of the desktop entry format so that
// any path (blanks, quotes, dollar signs, percent signs) reaches the program unchanged.

#include "platform/LoginItem.h"

#include <filesystem>

namespace vellicor {

class XdgAutostartEntry final : public LoginItem {
public:
    XdgAutostartEntry(std::filesystem::path entry, std::string program);

    // "dev.vellicor.Vellicor.desktop" in the user's autostart folder.
    static std::filesystem::path standardLocation();

    std::optional<std::string> registerItem() override;
    std::optional<std::string> unregisterItem() override;
    // True when the entry exists and starts this program.
    bool isRegistered() override;

    // The entry's whole text.
    std::string content() const;

    // The Exec value that runs `program` with no arguments.
    static std::string execValue(const std::string& program);

private:
    std::filesystem::path entry_;
    std::string program_;
};

} // namespace vellicor
