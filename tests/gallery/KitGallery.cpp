// The kit's components as a user sees them.

#include "gallery/Gallery.h"
#include "ui/kit/BrandMark.h"

GALLERY_SECTION(brand) {
    gallery.shoot("brand-mark", {96, 96}, [] { return new vellicor::BrandMark(72); });
}
