/*
 * Shows one container's figures and offers a stop button, which the owner connects. The
 * constructor lays the row out with empty labels, and setContainer fills them each time the row
 * gets new data. The container is kept, so a click handler can ask the row which one it stands
 * for.
 */
#include "ui/tools/developer/ContainerRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vellicor {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

ContainerRow::ContainerRow(QWidget* parent) : HoverRow({}, parent) {
    auto* row = contentLayout();
    const QFont body = kitFont(12);

    name_ = new KitLabel(QString(), kitFont(12.5, QFont::Medium), LabelStyle::primary, this);
    name_->setFixedWidth(nameWidth);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    cpu_ = new KitLabel(QString(), body, LabelStyle::primary, this);
    cpu_->setFixedWidth(cpuWidth);
    row->addWidget(cpu_, 0, Qt::AlignVCenter);
    memory_ = new KitLabel(QString(), body, LabelStyle::primary, this);
    memory_->setFixedWidth(memoryWidth);
    row->addWidget(memory_, 0, Qt::AlignVCenter);
    net_ = new KitLabel(QString(), body, LabelStyle::secondary, this);
    row->addWidget(net_, 0, Qt::AlignVCenter);
    // The first three columns have fixed widths so that rows line up under each other; this
    // stretch takes the rest and pushes the button to the right edge.
    row->addStretch(1);

    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setFont(kitFont(11));
    stop_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(stop_, 0, Qt::AlignVCenter);
}

void ContainerRow::setContainer(const DockerContainer& container) {
    container_ = container;
    name_->setText(text(container.name));
    // The figure is already text and is not parsed: "0.15%" becomes "CPU 0.15%".
    cpu_->setText(QStringLiteral("CPU ") + text(container.cpu));
    memory_->setText(text(container.memory));
    net_->setText(QStringLiteral("net ") + text(container.net));
    stop_->setEnabled(!container.id.empty());
}

} // namespace vellicor
