#pragma once

// A symbol standing on its own (a drive, a plug, a folder, the mark of an empty list), drawn
// at a point size in a label style's colour of the palette it is shown with (primary unless
// told), or in a colour of its own.

#include "ui/kit/KitLabel.h"

#include <QColor>
#include <QWidget>
#include <optional>

namespace vellicor {

class SymbolIcon : public QWidget {
    Q_OBJECT
public:
    SymbolIcon(const QString& symbol, double pointSize, QWidget* parent = nullptr);
    SymbolIcon(const QString& symbol, double pointSize, LabelStyle style,
               QWidget* parent = nullptr);
    SymbolIcon(const QString& symbol, double pointSize, const QColor& color,
               QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setStyle(LabelStyle style);
    // None: the style's colour.
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double pointSize_;
    LabelStyle style_ = LabelStyle::primary;
    std::optional<QColor> color_;
};

} // namespace vellicor
