#pragma once

// The gallery: a program (built, not run by ctest) that draws the kit's components and the
// app's pages from fixed data, in light and dark, into PNG files for people to look at. Each
// source file adds its sections with GALLERY_SECTION; `build/tests/gallery/gallery [FOLDER]
// [SECTION...]` draws every section, or only the named ones, into FOLDER (default: the
// "gallery" folder of the build tree).

#include "support/Render.h"

#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QWidget;

namespace vellicor::gallery {

class Gallery {
public:
    explicit Gallery(QString folder);

    // Draws the widget that `make` builds (a new one for each picture) at `size`, in each
    // appearance and at each pixel ratio, into "<name>-<light|dark>@<ratio>x.png".
    void shoot(const std::string& name, QSize size, const std::function<QWidget*()>& make,
               std::initializer_list<Appearance> appearances = {Appearance::light,
                                                                Appearance::dark},
               std::initializer_list<double> ratios = {1, 2});

    // Saves an image drawn some other way as "<name>@<ratio>x.png".
    void save(const QImage& image, const std::string& name);

    const QString& folder() const { return folder_; }
    int pictures() const { return pictures_; }

private:
    QString folder_;
    int pictures_ = 0;
};

using Section = std::function<void(Gallery&)>;

// Adds a section under a name; returns true so it can initialise a static.
bool addSection(const char* name, Section section);

struct NamedSection {
    std::string name;
    Section draw;
};
std::vector<NamedSection>& sections();

} // namespace vellicor::gallery

#define GALLERY_CONCAT_(a, b) a##b
#define GALLERY_CONCAT(a, b) GALLERY_CONCAT_(a, b)
// GALLERY_SECTION(name) { ...draw with `gallery`... }
#define GALLERY_SECTION(name)                                                                      \
    static void GALLERY_CONCAT(gallerySection_, name)(::vellicor::gallery::Gallery & gallery);     \
    [[maybe_unused]] static const bool GALLERY_CONCAT(galleryAdded_, name) =                       \
        ::vellicor::gallery::addSection(#name, GALLERY_CONCAT(gallerySection_, name));             \
    static void GALLERY_CONCAT(gallerySection_, name)(::vellicor::gallery::Gallery & gallery)
