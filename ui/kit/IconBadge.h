#pragma once

// A white symbol on a rounded square filled with a colour: the badge before panel and page
// titles.

#include <QColor>
#include <QString>
#include <QWidget>

namespace vellicor {

struct IconBadgeMetrics {
    double symbolPointSize; // half the side
    double cornerRadius;    // 0.28 of the side
};

IconBadgeMetrics iconBadgeMetrics(double size);

// Paints a badge of side `size` with its top-left corner at `origin`.
void paintIconBadge(QPainter& painter, QPointF origin, double size, const QString& symbol,
                    const QColor& color);

class IconBadge : public QWidget {
    Q_OBJECT
public:
    IconBadge(const QString& symbol, const QColor& color, double size, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor color_;
    double size_;
};

} // namespace vellicor
