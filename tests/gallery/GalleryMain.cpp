/*
 * Runs the gallery's sections and writes their pictures as PNG files. Sections register through
 * addSection while static objects are initialised, before main starts; main then sets up a
 * temporary settings folder, starts Qt and the kit, and hands one shared Gallery to the sections
 * asked for. Their pictures go through shoot, which builds and renders a widget per appearance and
 * ratio, or straight to save, which names, writes and counts the file.
 */
#include "gallery/Gallery.h"
#include "ui/kit/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace vellicor::gallery {

using namespace vellicor::test;

Gallery::Gallery(QString folder) : folder_(std::move(folder)) {
    QDir().mkpath(folder_);
}

void Gallery::shoot(const std::string& name, QSize size, const std::function<QWidget*()>& make,
                    std::initializer_list<Appearance> appearances,
                    std::initializer_list<double> ratios) {
    for (Appearance a : appearances) {
        for (double dpr : ratios) {
            // Held in a plain parent the way a window holds its content.
            QWidget holder;
            auto* layout = new QVBoxLayout(&holder);
            layout->setContentsMargins(0, 0, 0, 0);
            // The layout gives the widget to holder, which deletes it at the end of the round, so
            // make must not hand back the same widget twice.
            layout->addWidget(make());
            const QImage image = render(holder, size, dpr, a);
            save(image, name + "-" + appearanceName(a));
        }
    }
}

void Gallery::save(const QImage& image, const std::string& name) {
    const QString file = folder_ + QStringLiteral("/%1@%2x.png")
                                       .arg(QString::fromStdString(name))
                                       .arg(image.devicePixelRatio());
    if (image.save(file))
        ++pictures_;
    else
        std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(file));
}

std::vector<NamedSection>& sections() {
    // Built on first use, so it is ready whichever source file's static registers first.
    static std::vector<NamedSection> all;
    return all;
}

bool addSection(const char* name, Section section) {
    sections().push_back({name, std::move(section)});
    return true;
}

} // namespace vellicor::gallery

int main(int argc, char** argv) {
    using namespace vellicor::gallery;
    // Fixed data only: a settings and data folder of its own, nothing of the user's.
    std::string home =
        (std::filesystem::temp_directory_path() / "vellicor-gallery-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    // Qt reads its platform from the environment here, so the variables must be set before this.
    QApplication app(argc, argv);
    vellicor::setUpKit();

    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELLICOR_GALLERY_DEFAULT);
    std::set<std::string> wanted;
    for (int i = 2; i < argc; ++i)
        wanted.insert(argv[i]);

    Gallery gallery(folder);
    for (const NamedSection& section : sections()) {
        if (!wanted.empty() && !wanted.count(section.name)) continue;
        section.draw(gallery);
    }
    std::printf("gallery: %d pictures in %s\n", gallery.pictures(), qPrintable(folder));
    std::filesystem::remove_all(home);
    return 0;
}
