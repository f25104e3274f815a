/*
 * Builds one line of a session's process list and refills it in place. The constructor makes the
 * labels empty and setChild fills them, so the same row can take new figures again and again. The
 * inspect button is not connected here: the maker of the row connects it and asks child() for the
 * pid on a click.
 */
#include "ui/tools/agents/ChildRow.h"

#include "model/Formatters.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolButton.h"

#include <QHBoxLayout>

namespace vellicor {

ChildRow::ChildRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont figures = kitFont(11.5);

    command_ = new KitLabel(QString(), kitFont(11.5, QFont::Normal, FontDesign::monospaced),
                            LabelStyle::primary, this);
    // Ignored lets the layout squeeze a long command line, whose text would otherwise widen the
    // row; the stretch of 1 gives it the width the fixed columns leave.
    command_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(command_, 1, Qt::AlignVCenter);
    cpu_ = new KitLabel(QString(), figures, LabelStyle::primary, this);
    cpu_->setFixedWidth(cpuWidth);
    cpu_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(cpu_, 0, Qt::AlignVCenter);
    memory_ = new KitLabel(QString(), figures, LabelStyle::primary, this);
    memory_->setFixedWidth(memoryWidth);
    memory_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(memory_, 0, Qt::AlignVCenter);
    inspect_ = new SymbolButton(QStringLiteral("info.circle"), 11.5, this);
    row->addWidget(inspect_, 0, Qt::AlignVCenter);
}

void ChildRow::setChild(const AgentChild& child) {
    child_ = child;
    command_->setText(QString::fromStdString(child.command));
    cpu_->setText(QString::fromStdString(formatPercent(child.cpu)));
    memory_->setText(QString::fromStdString(formatBytes(static_cast<double>(child.memory))));
}

} // namespace vellicor
