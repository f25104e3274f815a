#pragma once

// A wide clickable tile with a round icon, a title, a subtitle and an optional shortcut
// hint at the right end: the overview's quick actions. It lights up under the pointer (the
// icon grows and its shadow deepens, eased over 0.15 s), and a live tile is tinted in its
// colour whether or not the pointer is over it. It presses down to 0.97 when clicked.

#include "ui/kit/Blur.h"

#include <QAbstractButton>
#include <QColor>
#include <optional>

class QVariantAnimation;

namespace vellicor {

class ActionTile : public QAbstractButton {
    Q_OBJECT
public:
    ActionTile(const QString& title, const QString& subtitle, const QString& icon,
               const QColor& color, std::optional<QString> shortcut = std::nullopt,
               bool live = false, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    void setLive(bool live);
    bool live() const { return live_; }
    bool hovering() const { return hovering_; }
    double hoverProgress() const { return progress_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int durationMs = 150;
    static constexpr double iconSide = 36;
    static constexpr double radius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    double contentHeight() const;

    QString title_;
    QString subtitle_;
    QString icon_;
    QColor color_;
    std::optional<QString> shortcut_;
    bool live_;
    bool hovering_ = false;
    double progress_ = 0;
    QVariantAnimation* animation_;
    // The icon's shadow as last drawn, and what it was made for: a new subtitle after each
    // sample repaints the tile, which must not blur the same shadow again.
    struct ShadowKey {
        quint64 color;
        double radius;
        double scale;
        QRectF disc;
        bool operator==(const ShadowKey&) const = default;
    };
    std::optional<std::pair<ShadowKey, Shadow>> shadow_;
};

} // namespace vellicor
