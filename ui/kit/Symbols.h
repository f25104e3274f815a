#pragma once

// The app's symbols. Each symbol name the app uses (the names of the designs' symbol set,
// "cpu", "memorychip", "bolt.fill", ...) maps to a drawing of an open icon set, listed in
// one table (resources/symbols.table) and embedded in the app. A name missing from the table
// is drawn as a neutral glyph, so a missing drawing never leaves a hole in a row.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

class QIcon;
class QPainter;

namespace vellicor {

// True when the table has a drawing for `name`.
bool hasSymbol(const QString& name);

// Every name of the table, in table order.
QStringList symbolNames();

// The side of the square a symbol takes when set at the font size `pointSize`.
double symbolSide(double pointSize);

// Draws `name` in `color`, fitted into the square of side `side` centred in `rect`.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& rect, double side,
                 const QColor& color);

// `name` as an icon of side `side` in `color`, sharp at 1x and 2x, for buttons and tabs.
QIcon symbolIcon(const QString& name, const QColor& color, double side);

} // namespace vellicor
