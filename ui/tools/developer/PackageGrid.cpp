/*
 * Lays the packages out as a grid worked out from the widget's width and paints it in one pass,
 * without child widgets. setPackages() stores the list and asks for a new layout and a repaint.
 * The same column count and row height feed both heightForWidth(), which reserves the space, and
 * cellRect(), which places a cell, so the painted rows match the height the layout was told.
 */
#include "ui/tools/developer/PackageGrid.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

QFont cellFont() {
    return kitFont(12);
}

constexpr double symbolPointSize = 10; // the caption size

} // namespace

// The policy flag goes with hasHeightForWidth(): the height depends on how many columns the width
// holds.
PackageGrid::PackageGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// An equal list costs neither a layout nor a repaint. Otherwise both are needed: another count can
// change the height, and the same count can carry other texts.
void PackageGrid::setPackages(std::vector<BrewPackage> packages) {
    if (packages == packages_) return;
    packages_ = std::move(packages);
    updateGeometry();
    update();
}

int PackageGrid::columns(int width) {
    // n columns need n * 260 + (n - 1) * 10, so adding one spacing to the width lets a plain
    // division count them: 529 gives 539 / 270 = 1, 530 gives 540 / 270 = 2. The floor of one
    // keeps the divisions by this count valid for a very narrow widget.
    return std::max(1, (width + columnSpacing) / (minColumnWidth + columnSpacing));
}

int PackageGrid::rowHeight() const {
    return int(std::ceil(std::max(lineHeight(cellFont()), symbolSide(symbolPointSize))));
}

int PackageGrid::heightForWidth(int width) const {
    // Without this the (rows - 1) term would make the height of an empty grid -4.
    if (packages_.empty()) return 0;
    const int n = columns(width);
    // Rounds up: 7 packages in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = int((packages_.size() + std::size_t(n) - 1) / std::size_t(n));
    return rows * rowHeight() + (rows - 1) * rowSpacing;
}

QSize PackageGrid::sizeHint() const {
    return {minColumnWidth, heightForWidth(minColumnWidth)};
}

QRectF PackageGrid::cellRect(std::size_t index) const {
    const int n = columns(width());
    // The columns share the width left after the gaps: 800 holds 3 columns of (800 - 20) / 3 =
    // 260, and index 4 lands in row 1, column 1, at x = 270.
    const double columnWidth = double(width() - (n - 1) * columnSpacing) / n;
    const int row = int(index / std::size_t(n)), column = int(index % std::size_t(n));
    return {column * (columnWidth + columnSpacing), double(row * (rowHeight() + rowSpacing)),
            columnWidth, double(rowHeight())};
}

QStringList PackageGrid::cellTexts(const BrewPackage& package) {
    QStringList texts{QString::fromStdString(package.name),
                      QString::fromStdString(package.version)};
    if (package.outdated)
        texts << QStringLiteral("\u2192 ") + QString::fromStdString(*package.outdated);
    return texts;
}

void PackageGrid::paintEvent(QPaintEvent* event) {
    if (packages_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = cellFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    const QColor primary = primaryColor(palette()), secondary = secondaryColor(palette());
    const QColor orange = systemColor(SystemColor::orange, appearanceOf(palette()));
    const double side = symbolSide(symbolPointSize);

    // Only the rows the paint event asks for: the list can be long and mostly scrolled away.
    const int n = columns(width());
    const int step = rowHeight() + rowSpacing;
    // A step includes the gap below its row, so dividing the edges of the asked-for area by it
    // gives the rows they fall in.
    const std::size_t firstRow = std::size_t(std::max(0, event->rect().top() / step));
    const std::size_t lastRow = std::size_t(std::max(0, event->rect().bottom() / step));
    for (std::size_t row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < n; ++column) {
            const std::size_t index = row * std::size_t(n) + std::size_t(column);
            // Indexes rise row by row, so the first one past the end finishes the whole paint.
            if (index >= packages_.size()) return;
            const BrewPackage& package = packages_[index];
            const QRectF cell = cellRect(index);
            const QStringList texts = cellTexts(package);

            paintSymbol(p,
                        package.isCask ? QStringLiteral("macwindow") : QStringLiteral("terminal"),
                        QRectF(cell.left(), cell.top(), side, cell.height()), side, secondary);
            // When the cell is too narrow the name gives way first, then the version; the
            // newer version stays whole.
            double room = cell.width() - side - cellSpacing * double(texts.size());
            const double arrow = texts.size() > 2 ? metrics.horizontalAdvance(texts[2]) : 0;
            const double version = metrics.horizontalAdvance(texts[1]);
            // With 200 of room, a version of 150 and an arrow of 50, the name may still use 40%,
            // that is 80, and leaves 70 for the version. With a version of 40 the name may use
            // 110.
            const double nameRoom = std::max(room - version - arrow, room * 0.4);
            const QString name = metrics.elidedText(texts[0], Qt::ElideRight, nameRoom);
            room -= metrics.horizontalAdvance(name) + arrow;
            const QString versionShown =
                metrics.elidedText(texts[1], Qt::ElideRight, std::max(0.0, room));

            double x = cell.left() + side + cellSpacing;
            auto draw = [&](const QString& text, const QColor& color) {
                // An empty text takes no gap either, so the next one moves up to its place.
                if (text.isEmpty()) return;
                const double w = metrics.horizontalAdvance(text);
                p.setPen(color);
                p.drawText(QRectF(x, cell.top(), w + 1, cell.height()),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
                x += w + cellSpacing;
            };
            draw(name, primary);
            draw(versionShown, secondary);
            if (texts.size() > 2) draw(texts[2], orange);
        }
    }
}

} // namespace vellicor
