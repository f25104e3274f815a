#pragma once

// The power profile the machine runs in, from its two Linux sources: the active profile of
// power-profiles-daemon ("power-saver", "balanced", "performance"), asked over D-Bus (the
// system bus in the app), and the firmware's ACPI platform profile ("low-power", "quiet",
// "balanced", "performance", ...) in /sys/firmware/acpi/platform_profile under a root folder.
// Each is absent where the machine has none.

#include <QDBusConnection>
#include <filesystem>
#include <optional>
#include <string>

namespace vellicor {

struct PowerProfileReading {
    std::optional<std::string> daemonProfile;
    std::optional<std::string> platformProfile;
};

class PowerProfileSource {
public:
    virtual ~PowerProfileSource() = default;
    virtual PowerProfileReading read() = 0;
};

class LinuxPowerProfile final : public PowerProfileSource {
public:
    // The daemon's names: the current one, then the one of releases before 0.20.
    static constexpr const char* services[2][2] = {
        {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
        {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"}};

    explicit LinuxPowerProfile(QDBusConnection bus, std::filesystem::path root = "/");
    PowerProfileReading read() override;

    // How long the daemon may take to answer, in milliseconds.
    static constexpr int answerTimeout = 500;

private:
    std::optional<std::string> daemonProfile();

    QDBusConnection bus_;
    std::filesystem::path root_;
};

} // namespace vellicor
