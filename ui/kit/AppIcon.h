#pragma once

// The icons of apps and processes in lists. An app's icon is the one its desktop entry names
// (its `Icon=`, looked up in the icon theme, falling back to Adwaita); any other file shows
// the icon of its file type; a process without a path shows the generic executable icon.
// Each path is looked up once per run and kept, so lists redrawn after every sample do not
// ask the icon theme again.

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace vellicor {

// The `Icon=` value of a desktop entry's main group; none when it names no icon.
std::optional<QString> desktopEntryIcon(std::string_view entry);

// The icon of the file at `path`, asked of the desktop anew (uncached).
QIcon fileIcon(const QString& path);

// The generic icon of an executable file (uncached): the icon theme's, else one the kit draws,
// so it is never null.
QIcon executableIcon();

// Path text to icon, filled on first lookup and kept: the key is the text exactly as given,
// so two spellings of one location are two entries. Main thread only.
class IconCache {
public:
    using Loader = std::function<QIcon(const QString& path)>;
    explicit IconCache(Loader loader);

    QIcon icon(const QString& path);
    std::size_t size() const { return icons_.size(); }

private:
    Loader loader_;
    std::unordered_map<QString, QIcon> icons_;
};

// The app's icon lookup over the process-wide cache; never a null icon.
QIcon appIcon(const std::optional<QString>& path);

// Draws `icon` filling exactly `rect`, whatever size the icon's images come in.
void paintIcon(QPainter& painter, const QIcon& icon, const QRectF& rect);

class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(std::optional<QString> path, double size, QWidget* parent = nullptr);

    void setPath(std::optional<QString> path);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> path_;
    double size_;
};

} // namespace vellicor
