/*
 * Turns a file path into an icon and paints it. A lookup runs from the view's paint event through
 * one shared cache, and only a path not met before goes on to the desktop entry, the icon theme
 * and the MIME database. Each step that yields nothing falls through to a more general one, ending
 * in a tile drawn here. Cached icons are not dropped, so a later change to a file or theme entry
 * does not make its path load again.
 */
#include "ui/kit/AppIcon.h"

#include "model/ReadFile.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QMimeDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace vellicor {

// Walks the text line by line without copying it; the first `Icon` key in the main group decides
// the result.
std::optional<QString> desktopEntryIcon(std::string_view entry) {
    bool inMain = false;
    std::size_t pos = 0;
    // `<=` is safe because `substr` accepts a start equal to the size. For "a\nb" the starts are 0
    // and 2, then 4 ends the loop.
    while (pos <= entry.size()) {
        std::size_t end = entry.find('\n', pos);
        if (end == std::string_view::npos) end = entry.size();
        std::string_view line = entry.substr(pos, end - pos);
        pos = end + 1;
        // Dropping the carriage return lets group headers in files with CRLF line ends still match
        // exactly.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header switches matching off again, so an `Icon` under an action
            // group is not taken for the app's.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        if (key != "Icon") continue; // "Icon[de]" and the like are other keys
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        // An empty value ends the search too; a later `Icon` line is not tried.
        if (value.empty()) return std::nullopt;
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    }
    return std::nullopt;
}

namespace {

// The executable icon drawn by the kit itself, for a desktop whose icon theme has none: a
// grey tile with a white terminal symbol, drawn afresh at whatever size is asked.
class DrawnExecutableIcon : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The tile is the largest centred square: a 64 × 48 rect gives side 48, inset 3 and a
        // 42-wide tile starting 11 from the left.
        const double side = std::min(rect.width(), rect.height());
        // Inset the way theme icons leave a margin round their tile.
        const double inset = side / 16;
        const QRectF tile(rect.x() + (rect.width() - side) / 2 + inset,
                          rect.y() + (rect.height() - side) / 2 + inset, side - 2 * inset,
                          side - 2 * inset);
        const QColor grey = systemColor(SystemColor::gray, Appearance::light);
        painter->fillPath(continuousRoundedRect(tile, 0.225 * tile.width()),
                          standardGradient(grey, tile));
        paintSymbol(*painter, QStringLiteral("terminal"), tile, 0.6 * tile.width(), Qt::white);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            // The ratio is set only after painting, so the painter works in raw pixels and the
            // rect covers them all: size 16 at scale 2 paints 32 × 32. The inner scope ends the
            // painter before the pixmap is touched again.
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // The engine holds no state, so a fresh one equals a copy.
    QIconEngine* clone() const override { return new DrawnExecutableIcon; }
    QString key() const override { return QStringLiteral("vellicor.executable"); }
    bool isNull() override { return false; }
};

} // namespace

QIcon executableIcon() {
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("application-x-executable-symbolic"));
    // The QIcon takes ownership of the engine.
    if (icon.isNull()) icon = QIcon(new DrawnExecutableIcon);
    return icon;
}

QIcon fileIcon(const QString& path) {
    if (path.endsWith(QLatin1String(".desktop"))) {
        if (auto text = readFile(path.toStdString(), 1024 * 1024)) {
            if (auto name = desktopEntryIcon(*text)) {
                // An absolute `Icon=` is an image file; anything else is a name in the theme.
                const QFileInfo file(*name);
                if (file.isAbsolute()) {
                    // A missing image file falls through to the icon for the entry's own file
                    // type.
                    if (file.isFile()) return QIcon(*name);
                } else if (QIcon icon = QIcon::fromTheme(*name); !icon.isNull()) {
                    return icon;
                }
            }
        }
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = executableIcon();
    return icon;
}

IconCache::IconCache(Loader loader) : loader_(std::move(loader)) {}

QIcon IconCache::icon(const QString& path) {
    auto found = icons_.find(path);
    if (found != icons_.end()) return found->second;
    // The loader runs before anything is inserted, and whatever it returns is kept, even a null
    // icon.
    return icons_.emplace(path, loader_(path)).first->second;
}

QIcon appIcon(const std::optional<QString>& path) {
    // Without a path there is no key, so this case bypasses the cache.
    if (!path) return executableIcon();
    static IconCache cache(fileIcon);
    return cache.icon(*path);
}

void paintIcon(QPainter& painter, const QIcon& icon, const QRectF& rect) {
    const double dpr = pixelScale(painter);
    // A 20-wide rect at ratio 1.5 asks for 30 pixels; an empty rect still asks for one.
    const int pixels = std::max(1, int(std::ceil(std::max(rect.width(), rect.height()) * dpr)));
    // Ask for the image at the drawn size in device pixels, then stretch it to fill exactly.
    QPixmap pixmap = icon.pixmap(QSize(pixels, pixels), 1.0);
    if (pixmap.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // The source rect comes from the pixmap's real size, since an icon may supply a smaller image
    // than requested.
    painter.drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    painter.restore();
}

AppIconView::AppIconView(std::optional<QString> path, double size, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), size_(size) {
    // Rounding up keeps a fractional size from being clipped: 22.5 gives a 23-wide widget with the
    // icon centred in it.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

// Only a repaint is needed: the size does not depend on the path, and the icon is looked up when
// painting.
void AppIconView::setPath(std::optional<QString> path) {
    path_ = std::move(path);
    update();
}

QSize AppIconView::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintIcon(painter, appIcon(path_),
              QRectF((width() - size_) / 2, (height() - size_) / 2, size_, size_));
}

} // namespace vellicor
