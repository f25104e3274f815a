/*
 * Turns symbol names into pixels. A name is looked up in a table read once from the resources, its
 * drawing is parsed once per path, and the tinted bitmap is kept in Qt's pixmap cache by name,
 * pixel size and colour. paintSymbol runs these steps and falls back to a plain rounded box when a
 * drawing is absent or invalid; symbolIcon paints through it too.
 */
#include "ui/kit/Symbols.h"

#include "ui/kit/Shapes.h"

#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTextStream>
#include <cmath>
#include <memory>

namespace vellicor {

namespace {

struct SymbolTable {
    QStringList names;
    QHash<QString, QString> drawings; // symbol name -> resource path of its drawing
};

// Read at the first call and kept from then on. If the resource can't be opened the table stays
// empty, and paintSymbol then draws the neutral glyph for every name.
const SymbolTable& table() {
    static const SymbolTable loaded = [] {
        SymbolTable t;
        QFile file(QStringLiteral(":/kit/symbols.table"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return t;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A line needs a name and a drawing, and further words are ignored: "cpu chip" maps
            // cpu to :/kit/symbols/chip.svg. A name listed twice appears twice in names, while the
            // later drawing wins in the hash.
            if (parts.size() < 2) continue;
            t.names << parts[0];
            t.drawings.insert(parts[0], QStringLiteral(":/kit/symbols/%1.svg").arg(parts[1]));
        }
        return t;
    }();
    return loaded;
}

// The map owns the renderers, so callers must not delete the result. A drawing that fails to load
// stays in the map as invalid and gives null at each call, without another attempt to read it.
QSvgRenderer* renderer(const QString& path) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto& slot = renderers[path];
    if (!slot) slot = std::make_shared<QSvgRenderer>(path);
    return slot->isValid() ? slot.get() : nullptr;
}

// The drawing in white at `pixels` square, then tinted.
QImage tinted(QSvgRenderer* svg, int pixels, const QColor& color) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg->render(&p, QRectF(0, 0, pixels, pixels));
    // SourceIn keeps the coverage already drawn and replaces its colour, so soft edges stay soft
    // and a translucent tint stays translucent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

void paintNeutralGlyph(QPainter& painter, const QRectF& square, const QColor& color) {
    const double inset = square.width() * 0.14;
    QPen pen(color, square.width() * 0.1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF box = square.adjusted(inset, inset, -inset, -inset);
    painter.drawRoundedRect(box, box.width() * 0.25, box.width() * 0.25);
    painter.restore();
}

} // namespace

bool hasSymbol(const QString& name) {
    return table().drawings.contains(name);
}

QStringList symbolNames() {
    return table().names;
}

double symbolSide(double pointSize) {
    return pointSize * 1.1;
}

void paintSymbol(QPainter& painter, const QString& name, const QRectF& rect, double side,
                 const QColor& color) {
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const auto found = table().drawings.constFind(name);
    QSvgRenderer* svg = found == table().drawings.cend() ? nullptr : renderer(*found);
    if (!svg) {
        paintNeutralGlyph(painter, square, color);
        return;
    }
    const double scale = pixelScale(painter);
    // Rounded up so the bitmap has no fewer pixels than the square needs: 14.3 at scale 2 gives
    // 28.6, so 29. The minimum of 1 avoids an empty image, which can't be painted on.
    const int pixels = std::max(1, int(std::ceil(side * scale)));
    // The key must hold everything that changes the bitmap, opacity included, or one look would be
    // served for another.
    const QString key = QStringLiteral("vellicor-symbol/%1/%2/%3")
                            .arg(name)
                            .arg(pixels)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(tinted(svg, pixels, color));
        QPixmapCache::insert(key, pixmap);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole bitmap is fitted to the exact square, which may be a fraction of a pixel smaller,
    // hence the smooth transform.
    painter.drawPixmap(square, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

QIcon symbolIcon(const QString& name, const QColor& color, double side) {
    QIcon icon;
    for (double ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(int(std::ceil(side * ratio)), int(std::ceil(side * ratio))));
        // Set before the painter opens, so drawing stays in logical units: side 16 at ratio 2
        // makes 32 pixels that are still addressed as 0 to 16.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, name, QRectF(0, 0, side, side), side, color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vellicor
