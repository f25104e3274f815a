/*
 * Setters store the new value before they emit, so a slot that reads the state back sees it, and a
 * slot that sets the same value again ends at the comparison instead of looping. A request through
 * show changes the page, then the selection, and only then brings a window forward.
 */
#include "app/AppState.h"

#include <QApplication>
#include <QWidget>

namespace vellicor {

void AppState::setSidebar(SidebarItem item) {
    if (sidebar_ == item) return;
    sidebar_ = item;
    emit sidebarChanged();
}

void AppState::setSelectedApp(std::optional<std::string> appId) {
    if (selectedApp_ == appId) return;
    selectedApp_ = std::move(appId);
    emit selectedAppChanged();
}

void AppState::setInspecting(std::optional<std::int32_t> pid) {
    if (inspecting_ == pid) return;
    inspecting_ = pid;
    emit inspectingChanged();
}

void AppState::setShowOnboarding(bool show) {
    if (showOnboarding_ == show) return;
    showOnboarding_ = show;
    emit showOnboardingChanged();
}

void AppState::show(SidebarItem item, std::optional<std::string> appId) {
    setSidebar(item);
    if (appId) setSelectedApp(std::move(appId));
    bringMainWindowToFront();
}

QList<QWidget*> AppState::mainWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().startsWith(QLatin1String("main"))) windows.append(w);
    return windows;
}

void AppState::bringMainWindowToFront() {
    for (QWidget* w : mainWindows()) {
        if (!w->isVisible()) continue;
        // Clears just the minimized bit, so a maximized window stays maximized. Qt counts a
        // minimized window as visible, so the check above lets it through.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
        return;
    }
    if (openMainWindow_) openMainWindow_();
}

} // namespace vellicor
