/*
 * Shows one agent session and turns clicks into calls on the actions its owner supplied. The
 * constructor builds the whole card empty; setSession then fills it and can be called again for
 * every new state of the session. Between those calls setNow alone moves the running time on. The
 * card does not decide whether its list is open: a click on the disclosure goes to the owner,
 * which answers by calling setSession with the new value.
 */
#include "ui/tools/agents/SessionCard.h"

#include "model/Formatters.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MiddleElidedLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SymbolButton.h"
#include "ui/tools/agents/AgentTexts.h"
#include "ui/tools/agents/ChildRow.h"
#include "ui/tools/agents/DisclosureButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellicor {

SessionCard::SessionCard(Actions actions, QWidget* parent)
    : Panel(parent), actions_(std::move(actions)) {
    setAccessibleRole(this, QAccessible::Grouping);
    auto* top = new QWidget(this);
    auto* line = new QHBoxLayout(top);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(lineSpacing);
    line->addWidget(new IconBadge(QStringLiteral("sparkles"), Palette::violet(), badgeSize, top), 0,
                    Qt::AlignVCenter);

    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    tool_ = new KitLabel(QString(), kitFont(14.5, QFont::DemiBold, FontDesign::rounded),
                         LabelStyle::primary, top);
    names->addWidget(tool_);
    folder_ = new MiddleElidedLabel(kitFont(10), top);
    names->addWidget(folder_);
    line->addLayout(names, 1);

    auto* figures = new QVBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(2);
    load_ = new KitLabel(QString(), kitFont(12, QFont::Normal, FontDesign::rounded),
                         LabelStyle::primary, top);
    load_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(load_, 0, Qt::AlignRight);
    running_ = new KitLabel(QString(), kitFont(10), LabelStyle::secondary, top);
    running_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(running_, 0, Qt::AlignRight);
    line->addLayout(figures);

    quit_ = new QPushButton(QStringLiteral("Quit\u2026"), top);
    quit_->setFont(kitFont(11));
    quit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(quit_, &QPushButton::clicked, this, [this] {
        // An action left empty is skipped, since calling an empty std::function would throw.
        if (actions_.quit) actions_.quit(session_);
    });
    line->addWidget(quit_, 0, Qt::AlignVCenter);
    addContent(top);

    disclosure_ = new DisclosureButton(this);
    connect(disclosure_, &DisclosureButton::clicked, this, [this] {
        if (actions_.toggle) actions_.toggle(session_.pid);
    });
    addContent(disclosure_);

    childList_ = new QWidget(this);
    childColumn_ = new QVBoxLayout(childList_);
    childColumn_->setContentsMargins(0, 0, 0, 0);
    childColumn_->setSpacing(4);
    // The rows can be bound only now that their column exists; until here the member held a null
    // layout.
    children_ = KeyedRows<std::int32_t, ChildRow>(childColumn_);
    addContent(childList_);
}

void SessionCard::setSession(const AgentSession& session, bool expanded, const std::string& home,
                             Time now) {
    // Stored before anything else, because setNow below takes the start time from session_ and the
    // click handlers read it too.
    session_ = session;
    tool_->setText(QString::fromStdString(session.tool));
    folder_->setText(session.directory
                         ? QString::fromStdString(abbreviatingWithTilde(*session.directory, home))
                         : QStringLiteral("Unknown folder"));
    load_->setText(loadText(session.cpu, session.memory));
    setNow(now);
    // To a screen reader: the agent and its folder, then its load.
    setAccessibleTexts(this, tool_->text() + QStringLiteral(", ") + folder_->text(), load_->text());

    const bool hasChildren = !session.children.empty();
    disclosure_->setVisible(hasChildren);
    // The count covers the children only, not the agent itself. With no children the text is still
    // set, but the button is hidden.
    disclosure_->setText(processCountText(session.children.size()));
    disclosure_->setOpen(expanded);
    // The width follows the text, so a count going from 9 to 10 needs the layout to measure the
    // button again.
    disclosure_->updateGeometry();

    // An expanded session whose last child has ended shows no list; if a child appears later and
    // expanded is still true, the list is open again.
    const bool open = hasChildren && expanded;
    childList_->setVisible(open);
    // Left empty while the list is closed, so no rows are asked for. With children 41, 57 and 63
    // and the list open, the keys are 41, 57, 63 in that order.
    std::vector<std::int32_t> pids;
    if (open)
        for (const auto& child : session.children)
            pids.push_back(child.pid);
    const auto& rows = children_.arrange(pids, [this](std::size_t) {
        auto* row = new ChildRow(childList_);
        // The connection is made once, when the row is created. It holds the row and not a pid, so
        // it follows whatever child the row was last given.
        connect(row->inspectButton(), &SymbolButton::clicked, this, [this, row] {
            if (actions_.inspect) actions_.inspect(row->child().pid);
        });
        return row;
    });
    // Relies on the rows standing in the order of pids, which is the order of session.children, so
    // one index serves both. For a closed list there are no rows and the loop does nothing.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->setChild(session.children[i]);
}

std::optional<std::chrono::milliseconds> SessionCard::setNow(Time now) {
    running_->setVisible(session_.started.has_value());
    // Without a start time there is nothing to count, and the empty result tells the caller that
    // this card needs no later update.
    if (!session_.started) return std::nullopt;
    running_->setText(QStringLiteral("running ") + runningTimeText(*session_.started, now));
    return untilRunningTimeChanges(*session_.started, now);
}

} // namespace vellicor
