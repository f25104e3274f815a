#pragma once

// A large figure with its caption above and an optional detail line below. The figure is set
// in the monospaced family under the themes that ask for one (terminal, amber) and follows a
// change of theme at once; a new figure rolls its changed digits into place.

#include "ui/kit/FrameClock.h"

#include <QColor>
#include <QWidget>
#include <optional>

namespace vellicor {

class CapsLabel;
class KitLabel;
class ThemeSource;

// The figure line: one line, shrinking down to 0.7 of its size before it is cut.
class RollingFigure : public QWidget {
    Q_OBJECT
public:
    explicit RollingFigure(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // Whether it is still rolling to its latest text.
    bool rolling() const { return progress_ < 1; }
    void setFigureFont(const QFont& font);
    QFont figureFont() const { return font_; }
    void setColor(const QColor& color);
    // The size the figure is drawn at in the current width.
    double fittedPointSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double minimumScale = 0.7;
    static constexpr int rollMs = 350;
    static constexpr int frameMs = FrameAnimation::frameMs; // about 30 frames a second

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a frame draws that only the text, the font or the width change: worked out once,
    // not for each of the roll's frames.
    struct Fit {
        QFont font;
        QString shown; // the text, cut with "…" when it does not fit
        double ascent = 0;
        double lineHeight = 0;
        QRect rollArea; // what a frame of the roll repaints
    };
    QFont fitted() const;
    const Fit& fit();
    // How far a character rolls.
    double travel() const;
    // What a frame of the roll repaints.
    QRect rollArea();

    QString text_;
    QString previous_;
    QFont font_;
    QColor color_;
    double progress_ = 1; // of the roll from `previous_` to `text_`
    FrameAnimation* roll_;
    std::optional<Fit> fit_;
};

class BigStat : public QWidget {
    Q_OBJECT
public:
    BigStat(ThemeSource& theme, const QString& label, const QString& value,
            std::optional<QString> detail, const QColor& color, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setDetail(std::optional<QString> detail);

    RollingFigure* figure() const { return figure_; }
    KitLabel* detailView() const { return detail_; }

private:
    void applyTheme();
    void updateAccessibleTexts();

    ThemeSource& theme_;
    QString label_;
    CapsLabel* caption_;
    RollingFigure* figure_;
    KitLabel* detail_;
};

} // namespace vellicor
