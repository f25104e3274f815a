#include "app/tray/StatusImage.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

constexpr int slotCount = 24; // one bar per point of the last 24
// Figures are squeezed sideways to fit, down to this share of their width, before they are
// made smaller: a narrow digit reads better than a short one.
constexpr double narrowest = 0.55;

QString stripped(QString line) {
    for (const QString& lead :
         {QStringLiteral("↑"), QStringLiteral("↓"), QStringLiteral("R "), QStringLiteral("W ")})
        if (line.startsWith(lead)) {
            line = line.mid(lead.size());
            break;
        }
    line = line.section(QLatin1Char(' '), 0, 0);
    while (line.size() > 1 && (line.endsWith(QLatin1Char('%')) || line.endsWith(QChar(0x00B0))))
        line.chop(1);
    // Four digits and a magnitude are too wide for the square: "1023K" reads as "1.0M".
    static const QString magnitudes = QStringLiteral("KMG");
    const qsizetype unit = line.isEmpty() ? -1 : magnitudes.indexOf(line.back());
    bool number = false;
    const double value = line.chopped(unit >= 0 ? 1 : 0).toDouble(&number);
    if (unit >= 0 && unit + 1 < magnitudes.size() && number && value >= 1000)
        line = QString::number(value / 1024, 'f', 1) + magnitudes[unit + 1];
    return line;
}

double finiteShare(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

// `text` filled into the band from `top`, `height` pixels high and `width` wide, centred: its
// digits stand exactly `height` tall on the band's foot, squeezed sideways where they would
// not fit, and made smaller only past that.
void paintFigure(QPainter& painter, const QString& text, double top, double height, double width,
                 double left, const QColor& color) {
    const QFont font = kitFont(100, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // Digits stand at the cap height; scaled from there, not from the ink, so a dash or an
    // "Off" keeps the size of the figures.
    const double capHeight = metrics.capHeight();
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    const QRectF ink = path.boundingRect();
    if (ink.isEmpty() || capHeight <= 0) return;
    double sy = height / capHeight;
    double sx = sy;
    if (ink.width() * sx > width) {
        sx = width / ink.width();
        if (sx < narrowest * sy) sy = sx / narrowest;
    }
    const double drawnHeight = capHeight * sy;
    const double baseline = top + height - (height - drawnHeight) / 2;
    QTransform t;
    t.translate(left + (width - ink.width() * sx) / 2 - ink.left() * sx, baseline);
    t.scale(sx, sy);
    painter.fillPath(t.map(path), color);
}

void paintValue(QPainter& painter, const MenuBarReadout& readout, int side, const QColor& color) {
    const std::vector<QString> figures = squareFigures(readout);
    // Panels set their icons side by side with little or no space between them: a margin of
    // a tenth of the side on the left and right keeps one item's figures from running into the
    // next one's. Two stacked figures, the widest, keep a pixel.
    const bool stacked = figures.size() >= 2;
    const double margin = stacked ? 1 : std::max(1.0, std::round(side / 10.0));
    const double width = side - 2 * margin;
    if (stacked) {
        // Two bands, each nearly half the square, a gap of a pixel or two between them.
        const double band = std::floor((side - 1) / 2.0);
        paintFigure(painter, figures[0], 0, band, width, margin, color);
        paintFigure(painter, figures[1], side - band, band, width, margin, color);
    } else if (!figures.empty()) {
        const double band = std::round(side * 0.6);
        paintFigure(painter, figures[0], std::floor((side - band) / 2), band, width, margin, color);
    }
}

void paintGraph(QPainter& painter, const MenuBarReadout& readout, MenuMetric metric, int side,
                const QColor& color, bool strained, const QColor& foreground) {
    // Whole pixels throughout: at 22 pixels a bar is one pixel wide, and a bar between two
    // pixels would be a grey smear.
    const int margin = side >= 32 ? 2 : 1;
    const QRect box(margin, margin, side - 2 * margin, side - 2 * margin);
    // The box is a faint plate of the panel's foreground, plain black on a strained (red)
    // picture.
    QPainterPath plate;
    plate.addRoundedRect(QRectF(box), side / 8.0, side / 8.0);
    painter.fillPath(plate, withOpacity(strained ? QColor(Qt::black) : foreground, 0.14));
    // Bars keep within the plate's rounded corners.
    painter.setClipPath(plate);

    const QRect inner = box.adjusted(1, 1, -1, -1);
    const double foot = inner.y() + inner.height();
    auto bar = [&](double left, double w, double share, const QColor& fill) {
        const double h = std::max(inner.height() * share, 1.0);
        painter.fillRect(QRectF(left, foot - h, w, h), fill);
    };
    if (metric == MenuMetric::fans) {
        const std::size_t n = readout.series.size();
        const double slot = double(inner.width()) / double(std::max<std::size_t>(n, 2));
        const double w = std::max(1.0, std::round(slot * 0.7));
        for (std::size_t i = 0; i < n; ++i)
            bar(inner.left() + std::round(slot * double(i) + (slot - w) / 2), w,
                finiteShare(readout.series[i]), color);
        return;
    }
    // The newest points, one slot each, standing at the right.
    const int slotWidth = std::max(1, side / 22);
    const std::size_t shown = std::min<std::size_t>(slotCount, inner.width() / slotWidth);
    const int right = inner.x() + inner.width();
    auto bars = [&](const std::vector<double>& values, double opacity) {
        const QColor fill = withOpacity(color, opacity);
        const std::size_t n = std::min(values.size(), shown);
        const std::size_t skip = values.size() - n;
        for (std::size_t i = 0; i < n; ++i)
            bar(right - double((n - i) * slotWidth), slotWidth, finiteShare(values[skip + i]),
                fill);
    };
    const bool twoSeries = readout.secondSeries.has_value();
    bars(readout.series, twoSeries ? 0.55 : 0.9);
    if (twoSeries) bars(*readout.secondSeries, 0.95);
}

} // namespace

StatusPicture statusPicture(const MenuBarReadout& readout, MenuStyle style, bool hostShowsLabels) {
    if (readout.series.empty()) return StatusPicture::value;
    switch (style) {
    case MenuStyle::graph:
        return StatusPicture::graph;
    case MenuStyle::value:
        return StatusPicture::value;
    case MenuStyle::both:
        return hostShowsLabels ? StatusPicture::graph : StatusPicture::value;
    }
    return StatusPicture::value;
}

std::vector<QString> squareFigures(const MenuBarReadout& readout) {
    std::vector<QString> figures;
    for (const std::string& line : readout.lines)
        figures.push_back(stripped(QString::fromStdString(line)));
    return figures;
}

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

QImage statusImage(const MenuBarReadout& readout, MenuMetric metric, StatusPicture picture,
                   const StatusImageColors& colors, int side) {
    QImage image(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QColor color = readout.strained ? colors.red : colors.foreground;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    if (picture == StatusPicture::graph)
        paintGraph(painter, readout, metric, side, color, readout.strained, colors.foreground);
    else
        paintValue(painter, readout, side, color);
    return image;
}

} // namespace vellicor
