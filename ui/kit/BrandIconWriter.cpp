// Writes the brand mark as the app's icon file: `write_brand_icon OUT.png [PIXELS]`. Run by
// the build, so the bundle carries the same mark the app draws.

#include "ui/kit/BrandMark.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_brand_icon OUT.png [PIXELS]\n");
        return 2;
    }
    const int pixels = argc > 2 ? std::atoi(argv[2]) : 512;
    if (pixels < 16 || pixels > 4096) {
        std::fprintf(stderr, "write_brand_icon: size out of range\n");
        return 2;
    }
    if (!vellicor::brandIconImage(pixels).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "write_brand_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
