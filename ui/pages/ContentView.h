#pragma once

// The root of the main window: the sidebar rail on the leading side and, beside it, the page of
// the navigation state's current item, on the theme's background in a pane whose leading
// corners are rounded, standing out from the darker area behind pages. A change of page makes
// the page anew (its own state starts over) and swaps it in 0.2 seconds: the new page fades in
// rising from 6 points below, the old one fades out sinking 6 points. The view also presents
// the process inspector as a sheet while the navigation state names a process, and the
// first-run sheet while it asks for it, when the program provides their contents.
//
// It holds no state of its own and reads nothing of the Monitor: a sample redraws the rail and
// the page, not this view.

#include "ui/pages/PageMakers.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAction;

namespace vellicor {

class DetailPane;
class SidebarRail;

class ContentView : public QWidget {
    Q_OBJECT
public:
    // `settings` is the settings command for the rail's link.
    ContentView(const PageEnvironment& env, PageMakers makers, QAction* settings = nullptr,
                QWidget* parent = nullptr);

    SidebarRail* rail() const { return rail_; }
    QWidget* detailPane() const;
    // The page on show (the new one while a change is animating).
    QWidget* page() const;
    // The window title: the current page's full title.
    QString title() const;
    // True while a change of page is animating.
    bool transitionRunning() const;

    QDialog* inspectorSheet() const { return inspector_; }
    QDialog* onboardingSheet() const { return onboarding_; }

    static constexpr double paneRadius = 18;
    static constexpr int transitionMs = 200;
    static constexpr double slide = 6;

signals:
    void titleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showPage();
    void syncInspector();
    void syncOnboarding();
    QDialog* openSheet(QWidget* content);

    PageEnvironment env_;
    PageMakers makers_;
    SidebarRail* rail_;
    DetailPane* pane_;
    QPointer<QDialog> inspector_;
    std::optional<std::int32_t> inspectorPid_;
    QPointer<QDialog> onboarding_;
    bool shown_ = false;
};

} // namespace vellicor
