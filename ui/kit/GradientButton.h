#pragma once

// The capsule-shaped primary button filled with a gradient: the main action of a page. While
// its work runs (`busy`) it shows a small white spinner in place of its icon and takes no
// clicks. It presses down to 0.96 when clicked.

#include "ui/kit/Palette.h"

#include <QAbstractButton>
#include <optional>

class QVariantAnimation;

namespace vellicor {

class GradientButton : public QAbstractButton {
    Q_OBJECT
public:
    GradientButton(const QString& title, std::optional<QString> icon, KitGradient gradient,
                   QWidget* parent = nullptr);

    // A new title: the button takes the width it needs for it.
    void setTitle(const QString& title);
    QString title() const { return title_; }

    void setBusy(bool busy);
    bool busy() const { return busy_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int height = 32;
    static constexpr double padX = 14;
    static constexpr double spacing = 6;
    static constexpr double spinnerSide = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double contentWidth() const;

    QString title_;
    std::optional<QString> icon_;
    KitGradient gradient_;
    bool busy_ = false;
    double spin_ = 0; // spinner turn, 0...1
    QVariantAnimation* spinner_;
};

// A small spinner of twelve spokes, brightest at the turn `phase` (0...1).
void paintSpinner(QPainter& painter, const QRectF& square, const QColor& color, double phase);

} // namespace vellicor
