#pragma once

// The services of the page libraries above the app (Dev Cleanup and the diagnosis), which
// the app's own context cannot name: made by the program after the context, over its
// settings, per-app history and work pool, and gone before it. They stop their work as they
// go: the scanner and the language model's client drop what has not started and wait for
// what runs.

#include "fix/cleanup/CleanupScanner.h"
#include "fix/diagnosis/DiagnosisServices.h"
#include "fix/diagnosis/LinkOpener.h"
#include "fix/diagnosis/OnDeviceAI.h"
#include "platform/BootTime.h"
#include "platform/FreedesktopTrash.h"
#include "platform/LocalModelServer.h"
#include "platform/PowerProfile.h"
#include "platform/SettingsTools.h"

namespace vellicor {

class AppContext;

class PageServices {
public:
    explicit PageServices(AppContext& context);
    // Gives up the language model's request under way first, so that going waits for no
    // answer.
    ~PageServices();
    PageServices(const PageServices&) = delete;
    PageServices& operator=(const PageServices&) = delete;

    // Dev Cleanup's scanner, over this home folder, its tools and the desktop's Trash.
    CleanupScanner& cleanup() { return cleanup_; }
    // What the diagnosis reads: the per-app history, this machine's readers, the model server
    // that OLLAMA_HOST names (or the default one) and the desktop's tools.
    DiagnosisServices& diagnosis() { return diagnosis_; }

private:
    FreedesktopTrash trash_;
    CleanupScanner cleanup_;
    LinuxPowerProfile power_;
    LinuxBootTime boot_;
    LinuxSettingsTools tools_;
    LinkOpener links_;
    LocalModelServer model_;
    OnDeviceAI ai_;
    DiagnosisServices diagnosis_;
};

} // namespace vellicor
