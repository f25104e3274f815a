// The "Why Is It Slow?" page as a user sees it, drawn from fixed readings: while the first
// check runs, with findings, all good, and checking again over earlier findings.

#include "fix/diagnosis/DiagnosisView.h"
#include "fix/diagnosis/FindingCard.h"
#include "gallery/Gallery.h"
#include "tests/fix/DiagnosisRig.h"

#include <QAbstractButton>
#include <memory>

using namespace vellicor;
using namespace vellicor::test;

namespace {

constexpr QSize pageSize{980, 900};

// A machine with something to say: memory running short, an app spinning two cores, the
// startup disk filling up, Low Power Mode on and three weeks without a restart.
void troubled(DiagnosisRig& rig) {
    constexpr std::uint64_t GiB = 1ull << 30;
    Snapshot s = quietMachine();
    s.memory.pressureLevel = 2;
    s.memory.app = 11 * GiB;
    s.memory.wired = 2 * GiB;
    s.memory.compressed = GiB;
    s.memory.swapUsed = 3 * GiB;
    s.apps.push_back(
        usage("/home/dev/bin/spin & burn", "spin & burn", 198.6, 40ull << 20, 2, 5000));
    s.disk.volumes[0].available = 61 * GiB;
    rig.recordFor(s, 120);
    rig.pin(s);
    rig.power.reading.daemonProfile = "power-saver";
    rig.boot.seconds = std::int64_t(secondsSince1970(rig.clock)) - 21 * 86'400 - 3600;
}

void quiet(DiagnosisRig& rig) {
    Snapshot s = quietMachine();
    rig.recordFor(s, 120);
    rig.pin(s);
    rig.boot.seconds = std::int64_t(secondsSince1970(rig.clock)) - 2 * 86'400;
}

// A page that has finished its first check (and, with `again`, started the next one).
QWidget* checkedPage(DiagnosisRig& rig, bool again = false) {
    auto* page = new DiagnosisView(rig.env(), rig.services);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(pageSize);
    page->show();
    spinUntil([&] { return page->checkedAt().has_value(); });
    spinUntil([] { return false; }, DiagnosisView::insertMs + 100); // the cards open up
    if (again) page->runCheck();
    return page;
}

} // namespace

GALLERY_SECTION(diagnosis) {
    {
        DiagnosisRig rig;
        troubled(rig);
        gallery.shoot("diagnosis-checking", pageSize,
                      [&] { return new DiagnosisView(rig.env(), rig.services); });
    }
    {
        DiagnosisRig rig;
        troubled(rig);
        gallery.shoot("diagnosis-findings", pageSize, [&] { return checkedPage(rig); });
        gallery.shoot("diagnosis-checking-again", pageSize, [&] { return checkedPage(rig, true); },
                      {Appearance::dark}, {1});
    }
    {
        DiagnosisRig rig;
        quiet(rig);
        gallery.shoot("diagnosis-all-good", pageSize, [&] { return checkedPage(rig); });
    }
    {
        // Where a local language model writes explanations: the button and the card.
        DiagnosisRig rig;
        troubled(rig);
        rig.model.state = LanguageModel::Availability::available;
        rig.model.name = "llama3.2:1b";
        rig.model.answer = "Your computer is short on memory, and one app keeps two cores busy. "
                           "Quit spin & burn first; that frees the processor at once.";
        gallery.shoot("diagnosis-explained", pageSize,
                      [&] {
                          auto* page = static_cast<DiagnosisView*>(checkedPage(rig));
                          page->explain();
                          spinUntil([&] { return !page->explaining(); });
                          spinUntil([] { return false; }, 300);
                          return page;
                      },
                      {Appearance::light, Appearance::dark}, {1});
    }
}
