/*
 * Turns the monitor's latest sample into a status line and figures, and its list of points into
 * the sparkline's values. Free functions derive the texts, and the rail's badges use the same
 * ones, so card and rows agree on a number. takeSnapshot() stores the derived texts and
 * paintEvent() draws only from those, never from the monitor. The sparkline is a child widget that
 * paints itself, placed by sparklineRect(), which also tells the painting where the figures begin.
 */
#include "ui/pages/VitalsCard.h"

#include "app/AppState.h"
#include "sampling/Monitor.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PressableStyle.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Sparkline.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace vellicor {

namespace {

// The card's vertical plan: these heights are summed in sizeHint() and used again by
// statusDotRect(), sparklineRect() and paintEvent(), so a change here moves all of them together.
constexpr double statusRowHeight = 16;
constexpr double sparklineHeight = 26;
constexpr double spacing = 8;
constexpr double dotSide = 7;

QFont statusFont() {
    return kitFont(11.5, QFont::DemiBold, FontDesign::rounded);
}
QFont labelFont() {
    return kitFont(9, QFont::DemiBold, FontDesign::rounded);
}
QFont valueFont() {
    return kitFont(12, QFont::DemiBold, FontDesign::rounded);
}

// Label line, a gap of 1, value line. paintEvent() places the values with the same gap, so the two
// must change together.
double readoutsHeight() {
    return lineHeight(labelFont()) + 1 + lineHeight(valueFont());
}

} // namespace

// The cap matters when the two parts add up to more than the whole: 0.7 user and 0.4 system give
// 1.0, not 1.1.
double busyShare(const CPUStats& cpu) {
    return std::min(cpu.user + cpu.system, 1.0);
}

double memoryShare(const MemoryStats& memory) {
    if (memory.total == 0) return 0;
    return double(memory.used()) / double(memory.total);
}

// Rounds to whole percent: 0.456 becomes "46%".
QString percentText(double share) {
    return QString::asprintf("%.0f%%", share * 100);
}

QString degreesText(double celsius) {
    return QString::asprintf("%.0f°", celsius);
}

// The order of the tests carries the meaning: a pressure level of 4 with an idle processor is red,
// level 2 is orange, and a busy share of exactly 0.85 is still green because the comparison is
// strict.
VitalsStatus vitalsStatus(const Snapshot& s) {
    const std::string& thermal = s.sensors.thermalState;
    if (s.memory.pressureLevel > 3 || thermal == "Critical")
        return {QStringLiteral("Under heavy strain"), SystemColor::red};
    if (s.memory.pressureLevel > 1) return {QStringLiteral("Working hard"), SystemColor::orange};
    if (busyShare(s.cpu) > 0.85 || thermal == "Serious")
        return {QStringLiteral("Working hard"), SystemColor::orange};
    return {QStringLiteral("Running smoothly"), SystemColor::green};
}

std::vector<VitalsReadout> vitalsReadouts(const Snapshot& s) {
    std::vector<VitalsReadout> readouts{
        {QStringLiteral("CPU"), percentText(busyShare(s.cpu))},
        {QStringLiteral("MEM"), percentText(memoryShare(s.memory))},
    };
    if (s.sensors.cpuTemperature)
        readouts.push_back({QStringLiteral("TEMP"), degreesText(*s.sensors.cpuTemperature)});
    return readouts;
}

// The two take methods run once at the end to fill the card from what the monitor already holds.
// They need the sparkline, so it is made before them.
VitalsCard::VitalsCard(Monitor& monitor, AppState& app, QWidget* parent)
    : QAbstractButton(parent), monitor_(monitor) {
    setFocusPolicy(Qt::StrongFocus);
    setFocusRingRadius(this, radius);
    setToolTip(QStringLiteral("Check why your computer is slow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new PressableStyle(this, 0.98);
    // The navigation state is captured by reference and has to outlive the card.
    connect(this, &QAbstractButton::clicked, this,
            [&app] { app.setSidebar(SidebarItem::diagnose); });

    sparkline_ = new Sparkline({}, Palette::mint(), 1.0, this);
    // Lets the pointer through, so a click on the curve presses the card like a click anywhere
    // else on it.
    sparkline_->setAttribute(Qt::WA_TransparentForMouseEvents);
    sparkline_->setAccessibleName(QStringLiteral("CPU load"));

    connect(&monitor_, &Monitor::snapshotChanged, this, &VitalsCard::takeSnapshot);
    connect(&monitor_, &Monitor::pointsChanged, this, &VitalsCard::takePoints);
    takeSnapshot();
    takePoints();
}

// The fixed parts add up to 82 (two paddings of 12, 16 for the status, 26 for the curve and two
// gaps of 8); the rest is the height of the readouts, which depends on the fonts.
QSize VitalsCard::sizeHint() const {
    const double h =
        padding * 2 + statusRowHeight + spacing + sparklineHeight + spacing + readoutsHeight();
    return {180, int(std::ceil(h))};
}

// Centres the dot in the status row: 12 + (16 - 7) / 2 puts its top at 16.5.
QRectF VitalsCard::statusDotRect() const {
    return {double(padding), padding + (statusRowHeight - dotSide) / 2, dotSide, dotSide};
}

// Compares the new texts with the stored ones before storing them. Since they are rounded, a
// sample that moves the CPU from 41.2 to 41.4 percent changes nothing and repaints nothing.
void VitalsCard::takeSnapshot() {
    const Snapshot& s = monitor_.snapshot();
    VitalsStatus status = vitalsStatus(s);
    std::vector<VitalsReadout> readouts = vitalsReadouts(s);
    // Only the part that changed repaints; the sparkline between them stays as it is.
    if (status != status_) {
        status_ = std::move(status);
        // Covers the top 29 pixels. The glow reaches down to 26.5 (centre at 20, radius 6.5), so
        // it lies inside the strip.
        update(0, 0, width(), padding + int(statusRowHeight) + 1);
    }
    if (readouts != readouts_) {
        readouts_ = std::move(readouts);
        // A QRect's bottom() is its last row of pixels, 61 here, so the strip below the curve
        // starts at 62.
        const int top = sparklineRect().bottom() + 1;
        update(0, top, width(), height() - top);
    }
    // To a screen reader: the state as the name, the figures as the description.
    QStringList figures;
    for (const VitalsReadout& r : readouts_)
        figures << r.label + QLatin1Char(' ') + r.value;
    setAccessibleTexts(this, status_.text, figures.join(QStringLiteral(", ")));
}

// Keeps the newest points only: of 100 points the first 60 are skipped, and with 25 all are taken.
// The test comes before the subtraction because the sizes are unsigned and would wrap around.
void VitalsCard::takePoints() {
    const auto& points = monitor_.points();
    const std::size_t first =
        points.size() > std::size_t(sparklinePoints) ? points.size() - sparklinePoints : 0;
    std::vector<double> values;
    values.reserve(points.size() - first);
    for (std::size_t i = first; i < points.size(); ++i)
        values.push_back(points[i].cpu);
    sparkline_->setValues(std::move(values));
}

QRect VitalsCard::sparklineRect() const {
    return {padding, int(padding + statusRowHeight + spacing), width() - 2 * padding,
            int(sparklineHeight)};
}

void VitalsCard::resizeEvent(QResizeEvent* event) {
    sparkline_->setGeometry(sparklineRect());
    QAbstractButton::resizeEvent(event);
}

// The child draws the curve over this background. Everything else is laid out from the stored
// status and readouts.
void VitalsCard::paintEvent(QPaintEvent* event) {
    const QRect spark = sparklineRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    fillRoundedRect(painter, rect(), radius, withOpacity(primaryColor(pal), 0.05), event->region());

    // Status row: the dot with its glow, then the text.
    const QColor colour = systemColor(status_.color, appearanceOf(pal));
    const QRectF dot = statusDotRect();
    QRadialGradient glow(dot.center(), dotSide / 2 + 3);
    // Half of the radius of 6.5 is 3.25, just inside the dot's edge at 3.5, so the glow is
    // strongest at the rim and fades to nothing at 6.5.
    glow.setColorAt(0.5, withOpacity(colour, 0.8));
    glow.setColorAt(1, withOpacity(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(dot.center(), dotSide / 2 + 3, dotSide / 2 + 3);
    painter.setBrush(colour);
    painter.drawEllipse(dot);
    painter.setFont(statusFont());
    painter.setPen(primaryColor(pal));
    painter.drawText(
        QRectF(dot.right() + 6, padding, width() - dot.right() - 6 - padding, statusRowHeight),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, status_.text);

    // Readouts share the width equally, each leading-aligned.
    const double top = spark.bottom() + 1 + spacing;
    // In a card 202 wide, 178 remain between the paddings: 89 for each of two figures, or about 59
    // for each of three. The lower bound of 1 keeps the division defined for an empty list.
    const double share =
        double(width() - 2 * padding) / double(std::max<std::size_t>(readouts_.size(), 1));
    const double labelHeight = lineHeight(labelFont());
    for (std::size_t i = 0; i < readouts_.size(); ++i) {
        const double x = padding + share * double(i);
        painter.setFont(labelFont());
        painter.setPen(tertiaryColor(pal));
        painter.drawText(QRectF(x, top, share, labelHeight), Qt::AlignLeft | Qt::AlignTop,
                         readouts_[i].label);
        painter.setFont(valueFont());
        painter.setPen(primaryColor(pal));
        painter.drawText(QRectF(x, top + labelHeight + 1, share, lineHeight(valueFont())),
                         Qt::AlignLeft | Qt::AlignTop, readouts_[i].value);
    }
}

} // namespace vellicor
