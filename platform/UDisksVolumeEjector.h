#pragma once

// Ejecting through UDisks2 (org.freedesktop.UDisks2 on the system bus): the object whose
// file system is mounted at the path is unmounted; an encrypted container under it is locked
// again; then its drive is powered off where it can be, else its medium ejected, but only
// when no other file system of that drive is still mounted, so that ejecting one volume never
// takes another one away. The calls allow the desktop to ask for a password where the system
// wants one. Without UDisks2, or when any step is refused, the steps stop there.

#include "platform/VolumeEjector.h"

#include <QDBusConnection>
#include <QString>
#include <optional>
#include <vector>

namespace vellicor {

// What UDisks2 tells of one of its objects, as far as ejecting needs it.
struct UDisksObject {
    QString path;
    std::vector<std::string> mountPoints;       // of its file system; empty when none is mounted
    std::optional<QString> drive;               // the drive of its block device
    std::optional<QString> cryptoBackingDevice; // the encrypted device it is the clear side of
    bool isDrive = false;
    bool canPowerOff = false;
    bool ejectable = false;
};

// The steps that eject the volume mounted at `mountPath`.
struct UDisksEjectPlan {
    QString filesystem;           // unmounted first
    std::optional<QString> lock;  // then this encrypted device is locked
    std::optional<QString> drive; // then this drive is powered off or ejected
    bool powerOff = false;        // true: power off; false: eject the medium
};

// None when no object has a file system mounted at `mountPath`.
std::optional<UDisksEjectPlan> planEject(const std::vector<UDisksObject>& objects,
                                         const std::string& mountPath);

class UDisksVolumeEjector final : public VolumeEjector {
public:
    static constexpr const char* service = "org.freedesktop.UDisks2";
    static constexpr const char* root = "/org/freedesktop/UDisks2";

    explicit UDisksVolumeEjector(QDBusConnection bus = QDBusConnection::systemBus());

    void eject(const std::string& mountPath, std::function<void(bool)> done = {}) override;

    // How long a step that changes the machine may take: unmounting writes what is still
    // cached, and the desktop may be asking for a password meanwhile.
    static constexpr int stepTimeoutMs = 120000;

private:
    QDBusConnection bus_;
};

} // namespace vellicor
