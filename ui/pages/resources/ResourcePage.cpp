/*
 * Ties a page's drawing to the Monitor's signals and to palette changes. The constructor only sets
 * up the frame and its column; the derived page adds its cards and then calls start(). Until that
 * call started_ is false and palette changes are passed to the base class alone, since refresh()
 * would reach cards that do not exist yet.
 */
#include "ui/pages/resources/ResourcePage.h"

#include "app/AppState.h"
#include "sampling/Monitor.h"

#include <QEvent>
#include <QVBoxLayout>

namespace vellicor {

ResourcePage::ResourcePage(const PageEnvironment& env, QWidget* parent)
    : DetailPage(env.app, nullptr, parent), env_(env), appearance_(appearanceOf(palette())) {
    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(DetailPage::spacing);
    setContent(body);
}

// Runs from the derived constructor's body, where the virtual calls reach that class's overrides;
// in this class's own constructor refresh() would still be pure virtual.
void ResourcePage::start() {
    started_ = true;
    refresh();
    refreshPoints();
    connect(&env_.monitor, &Monitor::snapshotChanged, this, &ResourcePage::refresh);
    connect(&env_.monitor, &Monitor::pointsChanged, this, &ResourcePage::refreshPoints);
}

void ResourcePage::changeEvent(QEvent* event) {
    DetailPage::changeEvent(event);
    if (event->type() != QEvent::PaletteChange || !started_) return;
    const Appearance now = appearanceOf(palette());
    if (now != appearance_) {
        // Stored before the hook runs, because shown() picks its colours by appearance_.
        appearance_ = now;
        appearanceChanged();
    }
    // Runs even when light or dark stayed the same, as the palette's own colours may have changed,
    // and after the hook, so that widgets it rebuilt get their figures.
    refresh();
}

} // namespace vellicor
