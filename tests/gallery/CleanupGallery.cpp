// The Dev Cleanup page as a user sees it, from fixed scanner states: before the first scan,
// during it, with items found, with nothing found, during a rescan, after a clean and after a
// failed emptying of the Trash.

#include "fix/CleanupPageRig.h"
#include "gallery/Gallery.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

using namespace vellicor;
using namespace vellicor::test;

namespace {

constexpr QSize pageSize{760, 980};

// The page before its first appearance has started a scan: drawn without being shown, since
// showing it starts one.
void shootUnshown(gallery::Gallery& gallery, CleanupPageRig& rig, const std::string& name) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        std::unique_ptr<CleanupView> page(rig.page());
        page->setPalette(appearancePalette(a));
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->resize(pageSize);
        page->widget()->resize(pageSize.width(), page->widget()->sizeHint().height());
        QApplication::processEvents();
        QImage image(pageSize * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(appearancePalette(a).color(QPalette::Window));
        page->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        gallery.save(image, name + "-" + appearanceName(a));
    }
}

} // namespace

GALLERY_SECTION(cleanup) {
    {
        CleanupPageRig rig;
        shootUnshown(gallery, rig, "cleanup-never-scanned");
    }
    {
        CleanupPageRig rig;
        rig.holdScan();
        gallery.shoot("cleanup-scanning", pageSize, [&] { return rig.page(); });
    }
    {
        CleanupPageRig rig;
        rig.scanner.finishScan(sampleItems());
        gallery.shoot("cleanup-items", pageSize, [&] { return rig.page(); });
        rig.scanner.setProjectRoots({(rig.home.home() / "Work/clients").string(), "/srv/git"});
        rig.holdScan();
        gallery.shoot("cleanup-rescanning", pageSize, [&] { return rig.page(); });
    }
    {
        CleanupPageRig rig;
        rig.scanner.finishScan({});
        gallery.shoot("cleanup-nothing", pageSize, [&] { return rig.page(); });
    }
    {
        CleanupPageRig rig;
        auto items = sampleItems();
        rig.scanner.finishScan(items);
        CleanupScanner::CleanOutcome outcome{
            {"npm", "pip", "brew"}, (1843 + 612) * 1024ull * 1024, 1, {"shop & cart"}};
        rig.scanner.finishClean(outcome);
        gallery.shoot("cleanup-after-clean", pageSize, [&] { return rig.page(); });

        // A failed emptying of the Trash, as the page shows it under the banner.
        rig.trash.emptyError =
            "Couldn't empty the Trash. Not removed: /home/dana/.local/share/Trash/files/"
            "scratch-disk (a mounted file system), /home/dana/.local/share/Trash/files/"
            "node_modules.4/.bin (Permission denied) and 2 more.";
        gallery.shoot("cleanup-empty-failed", pageSize, [&] {
            auto* view = rig.page();
            view->confirmEmptyTrash();
            if (!QTest::qWaitFor([&] { return !rig.scanner.emptyingTrash(); }, 5000))
                std::fprintf(stderr, "gallery: the Trash was not emptied in time\n");
            return view;
        });
    }
}
