#pragma once

// Shows a file or folder in the desktop's file manager.

#include <filesystem>

namespace vellicor {

class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Opens a file-manager window with the entry selected; returns at once. Failures are not
    // reported: at worst nothing opens.
    virtual void reveal(const std::filesystem::path& path) = 0;
};

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems); when no file
// manager answers there, opens the entry's parent folder with the desktop's default handler.
class DesktopFileRevealer final : public FileRevealer {
public:
    void reveal(const std::filesystem::path& path) override;
};

} // namespace vellicor
