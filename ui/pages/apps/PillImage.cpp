#include "ui/pages/apps/PillImage.h"

#include "ui/kit/Pill.h"

#include <map>
#include <tuple>

namespace vellicor {

QPixmap pillImage(const QString& text, const QColor& color, double pixelRatio) {
    // A handful of entries at most: "busy" and "root", each in a light and a dark colour, at
    // the screens' ratios.
    static std::map<std::tuple<QString, QRgb, double>, QPixmap> pictures;
    const auto key = std::make_tuple(text, color.rgba(), pixelRatio);
    if (auto found = pictures.find(key); found != pictures.end()) return found->second;
    Pill pill(text, color);
    pill.resize(pill.sizeHint());
    QPixmap picture((QSizeF(pill.size()) * pixelRatio).toSize());
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    pill.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return pictures.emplace(key, picture).first->second;
}

} // namespace vellicor
