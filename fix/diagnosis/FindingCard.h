#pragma once

// One finding on the diagnosis page: a round symbol in the colour of its severity, the title
// with a severity badge, the detail, and a small button per suggested action. The buttons are
// the only place where the diagnosis changes anything: quitting an app through the Monitor,
// showing another page, or opening a link.
//
// The page keeps one card per finding id across checks, so a card whose quit button was
// clicked still reads "Quitting…" when the next check lists the same finding again.

#include "fix/diagnosis/Finding.h"
#include "ui/kit/HoverCardModifier.h"

#include <QColor>
#include <QPushButton>
#include <vector>

namespace vellicor {

class AppState;
class KitLabel;
class LinkOpener;
class Monitor;
class Pill;

class FindingCard : public HoverCardModifier {
    Q_OBJECT
public:
    FindingCard(Finding finding, Monitor& monitor, AppState& app, LinkOpener& links,
                QWidget* parent = nullptr);

    const Finding& finding() const { return finding_; }
    // Shows `finding`, which has this card's id; a quit already asked for stays asked for.
    void setFinding(Finding finding);

    // True once a quit button of this card was clicked.
    bool quitRequested() const { return quit_; }

    // The severity's colour and badge text.
    static QColor tint(Finding::Severity severity, const QPalette& palette);
    static QString badge(Finding::Severity severity);

    KitLabel* titleView() const { return title_; }
    KitLabel* detailView() const { return detail_; }
    Pill* badgeView() const { return badge_; }
    // One button per action, in the finding's order; none without actions.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    // Where the round symbol is drawn, in the card's coordinates.
    QRectF symbolRect() const;

    static constexpr double radius = 14;
    static constexpr int padding = 14;
    static constexpr int spacing = 14;
    static constexpr double symbolSide = 38;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void present(const Finding& finding);
    void rebuildButtons();
    void quitApp(const AppUsage& app);
    void openPage(SidebarItem page);
    void openURL(const std::string& address);
    void hoverChanged(bool hovering);

    Finding finding_;
    Monitor& monitor_;
    AppState& app_;
    LinkOpener& links_;
    bool quit_ = false;

    QWidget* symbolFrame_;
    KitLabel* title_;
    Pill* badge_;
    KitLabel* detail_;
    QWidget* buttonRow_;
    std::vector<QPushButton*> buttons_;
};

// `text` as a button shows it: an "&" stays an ampersand instead of marking a shortcut.
QString buttonText(const QString& text);

} // namespace vellicor
