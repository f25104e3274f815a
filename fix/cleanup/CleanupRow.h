#pragma once

// One row of a Dev Cleanup section: a checkbox, the item's title with its age or command tag,
// its detail, a "Show in Files" button while the pointer is over a folder item, and its
// size. A click anywhere on the row but the checkbox and the button ticks or unticks it.
// Everything it changes lives in the scanner; it is redrawn from the scanner's copy.

#include "fix/cleanup/CleanupItem.h"

#include <QColor>
#include <QWidget>
#include <string>

class QCheckBox;
class QHBoxLayout;

namespace vellicor {

class CleanupScanner;
class FileRevealer;
class KitLabel;
class MiddleElidedLabel;
class Pill;
class SymbolButton;

// The age of a project as a short text: "today", "5 days", "3 weeks", "4 months".
std::string ageText(int days);

// The tag of a project item's title line: its text, and whether it reads as stale (drawn in
// the Dev Cleanup colour) rather than active (secondary).
struct AgeTag {
    std::string text;
    bool stale;
    friend bool operator==(const AgeTag&, const AgeTag&) = default;
};
AgeTag ageTag(int ageDays, int staleDays);

class CleanupRow : public QWidget {
    Q_OBJECT
public:
    CleanupRow(CleanupItem item, CleanupScanner& scanner, FileRevealer* revealer,
               QWidget* parent = nullptr);

    const CleanupItem& item() const { return item_; }
    // Shows the scanner's newer copy of the item.
    void setItem(CleanupItem item);
    // Redraws the age tag against the scanner's threshold.
    void refreshTag();
    bool hovering() const { return hovering_; }

    QCheckBox* checkbox() const { return checkbox_; }
    SymbolButton* revealButton() const { return reveal_; }
    Pill* ageTagPill() const { return age_; }
    Pill* commandTag() const { return command_; }
    KitLabel* sizeLabel() const { return size_; }

    static constexpr int spacing = 10, padX = 8, padY = 6;
    static constexpr double radius = 9;
    static constexpr int sizeWidth = 80;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void show(const CleanupItem& item);
    void updateReveal();

    CleanupItem item_;
    CleanupScanner& scanner_;
    FileRevealer* revealer_;
    QCheckBox* checkbox_;
    KitLabel* title_;
    Pill* age_;
    Pill* command_;
    MiddleElidedLabel* detail_;
    SymbolButton* reveal_;
    KitLabel* size_;
    bool hovering_ = false;
};

} // namespace vellicor
