#include "app/tray/StatusImage.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

constexpr double height = statusImageHeight;
constexpr double gap = 3;       // between icon, text and graph
constexpr double iconSide = 15; // the icon's column
constexpr double minimumWidth = 14;
constexpr double boxBottom = 3; // the graph box stands 3 above the bottom edge
constexpr double boxHeight = height - 6;
constexpr int slotCount = 24; // one bar per point of the last 24

// One line of readout in 12.5-point medium figures, two stacked lines in 9-point semibold.
QFont textFont(std::size_t lines) {
    return lines > 1 ? kitFont(9, QFont::DemiBold) : kitFont(12.5, QFont::Medium);
}

// Points at 96 dots per inch, as in the app's windows.
void setPointDensity(QImage& image) {
    constexpr int dotsPerMeter = 3780; // 96 dpi
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

// The drawing is laid out with its y axis pointing up from the bottom edge; the painter's
// points down from the top. A rectangle whose bottom is `bottom` up from the picture's
// bottom edge and `h` high.
QRectF upRect(double x, double bottom, double w, double h) {
    return {x, height - bottom - h, w, h};
}

double finiteShare(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

} // namespace

QString metricSymbol(MenuMetric metric) {
    switch (metric) {
    case MenuMetric::cpu:
        return QStringLiteral("cpu");
    case MenuMetric::memory:
        return QStringLiteral("memorychip");
    case MenuMetric::gpu:
        return QStringLiteral("square.stack.3d.up");
    case MenuMetric::network:
        return QStringLiteral("arrow.up.arrow.down");
    case MenuMetric::disk:
        return QStringLiteral("internaldrive");
    case MenuMetric::battery:
        return QStringLiteral("bolt.fill");
    case MenuMetric::temperature:
        return QStringLiteral("thermometer.medium");
    case MenuMetric::fans:
        return QStringLiteral("fanblades");
    }
    return {};
}

StatusImageLayout statusImageLayout(const MenuBarReadout& readout, MenuMetric metric,
                                    MenuStyle style, bool showIcons) {
    StatusImageLayout l;
    const bool hasSeries = !readout.series.empty();
    switch (style) {
    case MenuStyle::value:
        l.text = true;
        break;
    case MenuStyle::graph:
        // An empty history has nothing to draw: the text stands in for it.
        l.graph = hasSeries;
        l.text = !hasSeries;
        break;
    case MenuStyle::both:
        l.text = true;
        l.graph = hasSeries;
        break;
    }
    l.icon = showIcons;

    if (l.text) {
        const QFont font = textFont(readout.lines.size());
        double widest = 0;
        for (const std::string& line : readout.lines)
            widest = std::max(widest, textWidth(font, QString::fromStdString(line)));
        l.textWidth = std::ceil(widest);
    }
    if (l.graph)
        l.graphWidth = metric == MenuMetric::fans ? 5.0 * double(readout.series.size()) : 26;
    if (l.icon) l.iconWidth = iconSide;
    const int parts = int(l.icon) + int(l.text) + int(l.graph);
    l.width = std::max(minimumWidth,
                       l.iconWidth + l.textWidth + l.graphWidth + gap * std::max(0, parts - 1));
    return l;
}

QImage statusImage(const MenuBarReadout& readout, MenuMetric metric, MenuStyle style,
                   bool showIcons, const StatusImageColors& colors, double dpr) {
    const StatusImageLayout layout = statusImageLayout(readout, metric, style, showIcons);
    QImage image(QSize(int(std::ceil(layout.width * dpr)), int(std::ceil(height * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    setPointDensity(image);
    image.fill(Qt::transparent);

    const QColor color = readout.strained ? colors.red : colors.foreground;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    double x = 0;
    if (layout.icon) {
        paintSymbol(painter, metricSymbol(metric), QRectF(0, 0, iconSide, height), symbolSide(11),
                    color);
        x = iconSide + gap;
    }

    if (layout.text) {
        const QFont font = textFont(readout.lines.size());
        const QFontMetricsF metrics(font, &image);
        const double lineH = metrics.ascent() + metrics.descent();
        painter.setFont(font);
        painter.setPen(color);
        auto draw = [&](const std::string& line, double bottom) {
            const QRectF box = upRect(x, bottom, layout.textWidth + 1, lineH);
            painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()),
                             QString::fromStdString(line));
        };
        if (readout.lines.size() > 1) {
            draw(readout.lines[0], 11);
            draw(readout.lines[1], 1.5);
        } else if (!readout.lines.empty()) {
            draw(readout.lines[0], (height - lineH) / 2);
        }
        x += gap + layout.textWidth;
    }

    if (layout.graph) {
        const QRectF box = upRect(x, boxBottom, layout.graphWidth, boxHeight);
        // The box is the template's faint black: the panel's foreground while it follows the
        // panel, plain black on a strained (red) picture.
        const QColor boxColor = readout.strained ? QColor(Qt::black) : colors.foreground;
        QPainterPath rounded;
        rounded.addRoundedRect(box, 2.5, 2.5);
        painter.fillPath(rounded, withOpacity(boxColor, 0.12));

        if (metric == MenuMetric::fans) {
            for (std::size_t i = 0; i < readout.series.size(); ++i) {
                const double h = std::max(boxHeight * readout.series[i], 1.0);
                QPainterPath bar;
                bar.addRoundedRect(upRect(box.left() + 1 + 5.0 * double(i), boxBottom, 3, h), 1, 1);
                painter.fillPath(bar, color);
            }
        } else {
            const double slot = layout.graphWidth / slotCount;
            const double barWidth = std::max(slot - 0.4, 0.8);
            auto bars = [&](const std::vector<double>& values, double opacity) {
                const QColor fill = withOpacity(color, opacity);
                // The newest value takes the last slot; fewer values leave the left slotCount
                // empty.
                const std::size_t n = std::min(values.size(), std::size_t(slotCount));
                const std::size_t skip = values.size() - n;
                for (std::size_t i = 0; i < n; ++i) {
                    const double h = std::max(boxHeight * finiteShare(values[skip + i]), 0.8);
                    painter.fillRect(upRect(box.left() + double(slotCount - n + i) * slot,
                                            boxBottom, barWidth, h),
                                     fill);
                }
            };
            const bool twoSeries = readout.secondSeries.has_value();
            bars(readout.series, twoSeries ? 0.55 : 0.85);
            if (twoSeries) bars(*readout.secondSeries, 0.95);
        }
    }
    return image;
}

} // namespace vellicor
