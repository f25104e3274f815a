#include "ui/kit/Fonts.h"

#include "ui/kit/KeyboardAccess.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIcon>
#include <QThread>
#include <cmath>
#include <map>
#include <tuple>

namespace vellicor {

namespace {

// Qt converts points to pixels at 96 logical dots per inch; the designs' point is one
// logical pixel.
constexpr double pointsPerPixel = 72.0 / 96.0;

QString& registeredSans() {
    static QString family;
    return family;
}

} // namespace

QString sansFamily() {
    const QString& family = registeredSans();
    return family.isEmpty() ? QStringLiteral("Inter") : family;
}

QString monoFamily() {
    static const QString family = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("JetBrains Mono")))
            return QStringLiteral("JetBrains Mono");
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

QFont kitFont(double size, QFont::Weight weight, FontDesign design) {
    const QString family = design == FontDesign::monospaced ? monoFamily() : sansFamily();
    // The window asks for the same few fonts in every frame it paints. A copy of one made
    // before shares its resolved font engine; a new QFont looks the engine up again. Fonts are
    // kept on the GUI thread only, where they are used, and for the life of the program.
    const bool guiThread = qApp && QThread::currentThread() == qApp->thread();
    using Key = std::tuple<QString, double, int, int>;
    static auto* made = new std::map<Key, QFont>();
    const Key key{family, size, int(weight), int(design)};
    if (guiThread)
        if (auto it = made->find(key); it != made->end()) return it->second;
    QFont font(family);
    font.setPointSizeF(size * pointsPerPixel);
    font.setWeight(weight);
    font.setStyleHint(design == FontDesign::monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    if (guiThread) made->emplace(key, font);
    return font;
}

double lineHeight(const QFont& font) {
    QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent());
}

double textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void setUpKit() {
    if (registeredSans().isEmpty()) {
        for (const char* style : {"Regular", "Medium", "SemiBold", "Bold"}) {
            const int id = QFontDatabase::addApplicationFont(
                QStringLiteral(":/kit/fonts/InterTabular-%1.otf").arg(QLatin1String(style)));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) registeredSans() = families.first();
        }
    }
    QApplication::setFont(kitFont(13));
    setUpKeyboardAccess();

    // App icons come from the desktop's icon theme. Without a desktop theme plugin (a bare X
    // session, no display) Qt knows neither the theme folders nor a theme: name the
    // freedesktop ones, so lookups still reach the installed themes.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    dataDirs.prepend(dataHome.startsWith(QLatin1Char('/'))
                         ? dataHome
                         : QDir::homePath() + QStringLiteral("/.local/share"));
    for (const QString& dir : dataDirs)
        if (const QString icons = dir + QStringLiteral("/icons"); !paths.contains(icons))
            paths << icons;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

} // namespace vellicor
