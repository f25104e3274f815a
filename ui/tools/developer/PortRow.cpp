/*
 * Builds the widgets of a port's row once and refills them through setPort(), so a row can stay
 * while its port's details change. The link handles its own click by opening the stored port in
 * the browser. The inspect and stop buttons are only created here; whoever makes the row connects
 * them.
 */
#include "ui/tools/developer/PortRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Pill.h"
#include "ui/kit/SmallButton.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/TextButton.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace vellicor {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

QUrl portURL(std::int64_t port) {
    return QUrl(QStringLiteral("http://localhost:%1").arg(port));
}

PortRow::PortRow(QWidget* parent) : HoverRow({}, parent) {
    auto* row = contentLayout();
    row->setSpacing(spacing);
    const QFont body = kitFont(12.5);

    link_ = new TextButton(QString(), kitFont(12.5, QFont::DemiBold, FontDesign::rounded),
                           std::nullopt, this);
    // The fixed widths of the link and the command keep these columns aligned across stacked rows.
    link_->setFixedWidth(linkWidth);
    // Reads port_ at the moment of the click, so the link follows the latest setPort().
    connect(link_, &TextButton::clicked, this,
            [this] { QDesktopServices::openUrl(portURL(port_.port)); });
    row->addWidget(link_, 0, Qt::AlignVCenter);

    command_ = new KitLabel(QString(), body, LabelStyle::primary, this);
    command_->setFixedWidth(commandWidth);
    row->addWidget(command_, 0, Qt::AlignVCenter);

    process_ = new KitLabel(QString(), body, LabelStyle::secondary, this);
    process_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(process_, 0, Qt::AlignVCenter);

    address_ = new KitLabel(QString(), body, LabelStyle::tertiary, this);
    address_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(address_, 0, Qt::AlignVCenter);

    idle_ = new Pill(QStringLiteral("idle"), secondaryColor(palette()), this);
    row->addWidget(idle_, 0, Qt::AlignVCenter);
    // Takes the spare width, which pushes the two buttons to the trailing edge.
    row->addStretch(1);

    inspect_ = smallButton(QStringLiteral("Inspect"), this);
    row->addWidget(inspect_, 0, Qt::AlignVCenter);
    stop_ = smallButton(QStringLiteral("Stop"), this);
    row->addWidget(stop_, 0, Qt::AlignVCenter);
}

// Has to run before the row is shown, as the constructor leaves the texts empty. A hidden pill
// gives up its place in the row.
void PortRow::setPort(const ListeningPort& port) {
    port_ = port;
    link_->setText(QStringLiteral(":%1").arg(port.port));
    command_->setText(text(port.command));
    process_->setText(QStringLiteral("pid %1").arg(port.pid));
    address_->setText(text(port.address));
    idle_->setVisible(port.idle);
}

void PortRow::changeEvent(QEvent* event) {
    HoverRow::changeEvent(event);
    // The pill's colour is the palette's secondary text colour, which differs between light
    // and dark windows.
    if (event->type() == QEvent::PaletteChange) idle_->setColor(secondaryColor(palette()));
}

} // namespace vellicor
