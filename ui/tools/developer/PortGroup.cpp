#include "ui/tools/developer/PortGroup.h"

#include "model/Formatters.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MiddleElidedLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/tools/developer/PortRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

PortGroup::PortGroup(std::function<void(PortRow*)> wire, QWidget* parent)
    : QWidget(parent), wire_(std::move(wire)), column_(new QVBoxLayout(this)), rows_(column_, 1) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(2);

    auto* header = new QWidget(this);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, headerTop, 0, 0);
    line->setSpacing(headerSpacing);
    line->addWidget(new SymbolIcon(QStringLiteral("folder.fill"), 13, Palette::indigo(), header), 0,
                    Qt::AlignVCenter);
    title_ = new KitLabel(QString(), kitFont(13, QFont::DemiBold, FontDesign::rounded),
                          LabelStyle::primary, header);
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(title_, 0, Qt::AlignVCenter);
    // The folder takes what room is left and gives it up first, shortened in its middle.
    folder_ = new MiddleElidedLabel(kitFont(10), header);
    line->addWidget(folder_, 1, Qt::AlignVCenter);
    line->addStretch(0); // keeps the title at the leading edge when there is no folder
    column_->addWidget(header);
}

void PortGroup::setGroup(const std::string& key, const std::vector<ListeningPort>& ports,
                         const std::string& home) {
    title_->setText(QString::fromStdString(key));
    // The folder of the group's first port only, even when later ports run elsewhere.
    const bool hasFolder = !ports.empty() && ports.front().directory;
    folder_->setVisible(hasFolder);
    folder_->setText(
        hasFolder ? QString::fromStdString(abbreviatingWithTilde(*ports.front().directory, home))
                  : QString());

    std::vector<std::string> ids;
    ids.reserve(ports.size());
    for (const auto& port : ports)
        ids.push_back(port.id());
    const auto& rows = rows_.arrange(ids, [this](std::size_t) {
        auto* row = new PortRow(this);
        if (wire_) wire_(row);
        return row;
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->setPort(ports[i]);
}

} // namespace vellicor
