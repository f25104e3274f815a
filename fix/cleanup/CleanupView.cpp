/*
 * Builds the Dev Cleanup page and keeps it in step with a CleanupScanner, which owns the items,
 * the settings and the work. The constructor makes the fixed parts of the page, connects the
 * scanner's change signals to the refresh methods, then runs each refresh once, because they fill
 * in what the constructor left blank. Control goes one way round: a click calls the scanner, the
 * scanner changes its state and emits, and a refresh reads that state back into the widgets.
 * Section panels and rows are made anew only when the list of item ids changes. Confirmation,
 * folder choice and file revealing go through the Desktop value handed in, so the page can run
 * without real dialogs.
 */
#include "fix/cleanup/CleanupView.h"

#include "fix/cleanup/CleanupRow.h"
#include "fix/cleanup/CleanupScanner.h"
#include "model/Formatters.h"
#include "platform/FileRevealer.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/HeroBackground.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SmallButton.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/TextButton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vellicor {

namespace {

using Group = CleanupItem::Group;

// Reads the bytes as UTF-8, so a path with other bytes shows replacement characters. Use the
// result for display only, and never turn it back into a path.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString bytes(std::uint64_t size) {
    return text(formatBytes(static_cast<double>(size)));
}

// The switch has no default branch, so a compiler that checks enum switches can point out a newly
// added group. The return after it serves values outside the enum.
const char* sectionSymbol(Group group) {
    switch (group) {
    case Group::xcode:
        return "hammer.fill";
    case Group::packages:
        return "shippingbox.fill";
    case Group::tools:
        return "wrench.and.screwdriver.fill";
    case Group::projects:
        return "folder.fill";
    }
    return "folder.fill";
}

// Day count and label of each fixed picker entry. refreshPicker takes the length of this table as
// the number of entries that must stay, so these must be the first ones added to the picker.
constexpr std::pair<int, const char*> staleChoices[] = {
    {14, "2 weeks"}, {30, "30 days"}, {90, "90 days"}, {180, "6 months"}};

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The hero card's backdrop, rounded: the kit's hero background clipped to the card.
class HeroCard : public QWidget {
public:
    explicit HeroCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // The background is painted into an image once and reused until the card's size in device
        // pixels changes. A card of 800 by 150 at a pixel ratio of 2 needs an image of 1600 by
        // 300, so both a resize and a move to a screen with another ratio make a new one.
        const double dpr = devicePixelRatioF();
        if (cache_.size() != size() * dpr)
            cache_ = heroBackgroundImage(QSizeF(size()), dpr, Palette::cyan());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 20, 20);
        // The clip must be set before the image is drawn, as it is what rounds the corners.
        p.setClipPath(card);
        p.drawImage(QPointF(0, 0), cache_);
    }

private:
    QImage cache_;
};

// The banner's soft mint card.
class Banner : public QWidget {
public:
    explicit Banner(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(shape, withOpacity(Palette::mint(), 0.10));
    }
};

} // namespace

// ---- the desktop ----

CleanupView::Desktop CleanupView::Desktop::standard() {
    // Static, because a Desktop holds a bare pointer to it and the page passes that pointer on to
    // its rows. It therefore has to outlive every page made with this value.
    static DesktopFileRevealer revealer;
    Desktop desktop;
    desktop.revealer = &revealer;
    desktop.confirm = [](QWidget* parent, const Confirmation& c) {
        QMessageBox box(parent);
        // Without this, Qt guesses the format and could read markup in the text as rich text.
        box.setTextFormat(Qt::PlainText);
        box.setWindowTitle(c.title);
        box.setText(c.title);
        box.setInformativeText(c.message);
        QPushButton* go = box.addButton(c.action, c.destructive ? QMessageBox::DestructiveRole
                                                                : QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        // Pressing Enter right away cancels, so agreeing takes a deliberate choice.
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        // Compares with the one agreeing button, so Cancel, Escape and closing the window all
        // count as no.
        return box.clickedButton() == go;
    };
    desktop.chooseFolders = [](QWidget* parent) -> std::optional<QStringList> {
        QFileDialog dialog(parent, "Choose folders that contain your projects");
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // The desktop's own dialogs choose one folder at a time; Qt's takes several.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Directory mode lets the dialog's views select a single entry, so their selection mode is
        // widened by hand. This works because the views are child widgets of Qt's own dialog,
        // which is why the native dialog must be switched off before this loop.
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Cancelling gives no value rather than an empty list, and addFolders then leaves without
        // starting a scan.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.selectedFiles();
    };
    return desktop;
}

// ---- the page ----

CleanupView::CleanupView(CleanupScanner& scanner, Desktop desktop, QWidget* parent)
    : QScrollArea(parent), scanner_(scanner), desktop_(std::move(desktop)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(spacing);
    column_->addWidget(makeHero());
    column_->addWidget(makeBanner());
    // Starts without text; refreshBanner shows it only while emptyErrorText_ holds the message of
    // a failed emptying of the Trash.
    emptyError_ = new KitLabel(QString(), kitFont(11), LabelStyle::primary, body);
    emptyError_->setMaximumLines(3);
    column_->addWidget(emptyError_);
    column_->addWidget(makeStatusCards());
    sectionsHolder_ = new QWidget(body);
    sections_ = new QVBoxLayout(sectionsHolder_);
    sections_->setContentsMargins(0, 0, 0, 0);
    sections_->setSpacing(spacing);
    column_->addWidget(sectionsHolder_);
    column_->addWidget(makeRootsCard());
    column_->addStretch(1);
    setWidget(body);

    // All of these lead to the same full refresh, which reads the scanner's present state and not
    // what the signal was about. Their order therefore doesn't matter: after the last one the page
    // matches the scanner.
    for (auto signal : {&CleanupScanner::itemsChanged, &CleanupScanner::scanningChanged,
                        &CleanupScanner::cleaningChanged, &CleanupScanner::scannedAtChanged,
                        &CleanupScanner::lastResultChanged, &CleanupScanner::emptyingTrashChanged})
        connect(&scanner_, signal, this, &CleanupView::refresh);
    // The age limit affects the picker and the tag on each row, but not which rows exist. A
    // selection that changes with it arrives separately through itemsChanged.
    connect(&scanner_, &CleanupScanner::staleDaysChanged, this, [this] {
        refreshPicker();
        for (auto* row : rows_)
            row->refreshTag();
    });
    connect(&scanner_, &CleanupScanner::projectRootsChanged, this, &CleanupView::refreshRoots);
    // Must come after all the widgets are made, since these calls use the labels, cards and
    // layouts without checking for null. The first refresh also creates the clean button.
    refresh();
    refreshRoots();
    refreshPicker();
}

void CleanupView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // The first visit starts the first scan; later visits show what the last one found.
    if (!scanner_.scannedAt() && !scanner_.scanning()) scanner_.scan();
}

QWidget* CleanupView::makeHero() {
    auto* hero = new HeroCard(this);
    hero->setFixedHeight(heroHeight);
    auto* row = new QHBoxLayout(hero);
    row->setContentsMargins(26, 22, 26, 22);
    row->setSpacing(20);

    auto* header = new QVBoxLayout;
    header->setSpacing(5);
    QFont capsFont = kitFont(10.5, QFont::DemiBold, FontDesign::rounded);
    capsFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    auto* caption = new KitLabel("DEV CLEANUP", capsFont, LabelStyle::primary, hero);
    caption->setColor(white(0.55));
    title_ = new KitLabel(QString(), kitFont(28, QFont::Bold, FontDesign::rounded),
                          LabelStyle::primary, hero);
    title_->setColor(white(1));
    auto* explanation = new KitLabel("Caches, build folders and old node_modules that rebuild "
                                     "themselves. Nothing here is your own work.",
                                     kitFont(13), LabelStyle::primary, hero);
    explanation->setColor(white(0.72));
    explanation->setMaximumLines(2);
    header->addWidget(caption);
    header->addWidget(title_);
    header->addWidget(explanation);
    header->addStretch(1);
    row->addLayout(header, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // The buttons keep to the upper right corner, whatever height the explanation beside them
    // takes.
    buttons->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cleanHolder_ = new QWidget(hero);
    auto* holderLayout = new QHBoxLayout(cleanHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Null tells refreshHero to create the button on its first run, when the label with the
    // selected size is known. The holder stands in the layout until then and later carries the
    // dimming effect.
    clean_ = nullptr;
    buttons->addWidget(cleanHolder_, 0, Qt::AlignRight);
    scan_ = new TextButton("Scan Again", kitFont(12, QFont::DemiBold), white(0.8), hero);
    connect(scan_, &TextButton::clicked, this, [this] { scanner_.scan(); });
    buttons->addWidget(scan_, 0, Qt::AlignRight);
    buttons->addStretch(1);
    row->addLayout(buttons);
    return hero;
}

QWidget* CleanupView::makeBanner() {
    banner_ = new Banner(this);
    auto* row = new QHBoxLayout(banner_);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new SymbolIcon("checkmark.circle.fill", 18, Palette::mint(), banner_));
    bannerText_ = new KitLabel(QString(), kitFont(13), LabelStyle::primary, banner_);
    bannerText_->setMaximumLines(3);
    row->addWidget(bannerText_, 1);
    emptyTrash_ = smallButton("Empty Trash\u2026", banner_);
    connect(emptyTrash_, &QPushButton::clicked, this, &CleanupView::confirmEmptyTrash);
    row->addWidget(emptyTrash_);
    return banner_;
}

// Both cards are made once and stay in the holder; refresh only switches their visibility and
// shows at most one of them.
QWidget* CleanupView::makeStatusCards() {
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    statusCards_ = holder;

    auto* scanning = new vellicor::Panel(holder);
    auto* scanningRow = new QWidget(scanning);
    auto* row = new QHBoxLayout(scanningRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new Spinner(16, scanningRow), 0, Qt::AlignTop);
    auto* looking = new KitLabel("Looking through caches and project folders\u2026", kitFont(12.5),
                                 LabelStyle::secondary, scanningRow);
    looking->setMaximumLines(3);
    row->addWidget(looking, 1);
    scanning->addContent(scanningRow);
    scanningCard_ = scanning;

    auto* nothing = new vellicor::Panel(holder);
    auto* nothingRow = new QWidget(nothing);
    auto* row2 = new QHBoxLayout(nothingRow);
    row2->setContentsMargins(0, 0, 0, 0);
    row2->setSpacing(6);
    row2->addWidget(new SymbolIcon("checkmark.seal.fill", 13, Palette::mint(), nothingRow));
    auto* label = new KitLabel("Nothing big to clean right now.", kitFont(13), LabelStyle::primary,
                               nothingRow);
    label->setColor(Palette::mint());
    row2->addWidget(label, 1);
    nothing->addContent(nothingRow);
    nothingCard_ = nothing;

    layout->addWidget(scanningCard_);
    layout->addWidget(nothingCard_);
    return holder;
}

vellicor::Panel* CleanupView::makeRootsCard() {
    auto* card = new vellicor::Panel(QString("Where to look for projects"),
                                     QString("folder.badge.gearshape"),
                                     systemColor(SystemColor::gray, Appearance::light));
    // The folder names are plain text and not read from the scanner, so a change to its default
    // folders needs a change here as well.
    auto* intro =
        new KitLabel("Vellicor checks Developer, Projects, Code, src, GitHub, Desktop and "
                     "Documents in your home folder, plus any folders you add.",
                     kitFont(12), LabelStyle::secondary, card);
    intro->setMaximumLines(3);
    card->addContent(intro);

    auto* list = new QWidget(card);
    rootsList_ = new QVBoxLayout(list);
    rootsList_->setContentsMargins(0, 0, 0, 0);
    rootsList_->setSpacing(4);
    card->addContent(list);

    auto* bottom = new QWidget(card);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* add = smallButton("Add Folder\u2026", bottom);
    connect(add, &QPushButton::clicked, this, &CleanupView::addFolders);
    row->addWidget(add);
    row->addStretch(1);
    row->addWidget(
        new KitLabel("Old means untouched for", kitFont(12), LabelStyle::secondary, bottom));
    picker_ = new QComboBox(bottom);
    picker_->setFixedWidth(110);
    picker_->setFont(kitFont(11));
    setAccessibleLabel(picker_, QStringLiteral("Old means untouched for"));
    // The day count is stored as the entry's data. Choosing and finding an entry both go by that
    // number, so the labels can be reworded freely.
    for (const auto& [days, label] : staleChoices)
        picker_->addItem(label, days);
    // The activated signal comes only from a choice by the user. With currentIndexChanged, the
    // setCurrentIndex call in refreshPicker would write the setting back to the scanner.
    connect(picker_, &QComboBox::activated, this,
            [this](int index) { scanner_.setStaleDays(picker_->itemData(index).toInt()); });
    row->addWidget(picker_);
    card->addContent(bottom);
    return card;
}

// Makes the panel of one group with a row for each of its items, in the scanner's order. The total
// and the button's text are filled in by refreshSections, which finds both widgets through the
// maps set at the end, so every panel needs its entry in each map.
vellicor::Panel* CleanupView::makeSection(Group group) {
    auto* panel = new vellicor::Panel(sectionsHolder_);
    auto* header = new QWidget(panel);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconBadge(sectionSymbol(group), Palette::cyan(), 20, header));
    row->addWidget(new KitLabel(text(std::string(rawValue(group))),
                                kitFont(13.5, QFont::DemiBold, FontDesign::rounded),
                                LabelStyle::primary, header));
    auto* total = new KitLabel(QString(), kitFont(12), LabelStyle::secondary, header);
    row->addWidget(total);
    row->addStretch(1);
    auto* select = new TextButton("Select All", kitFont(12), std::nullopt, header);
    connect(select, &TextButton::clicked, this, [this, group] {
        // Worked out at the moment of the click. With two of three items selected, all becomes
        // false and the click selects all three; the next click finds all true and deselects them.
        bool all = true;
        for (const auto& item : scanner_.items())
            if (item.group == group && !item.selected) all = false;
        scanner_.setSelected(!all, group);
    });
    row->addWidget(select);
    panel->addContent(header);

    auto* list = new QWidget(panel);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const auto& item : scanner_.items()) {
        if (item.group != group) continue;
        auto* r = new CleanupRow(item, scanner_, desktop_.revealer, list);
        rows->addWidget(r);
        // rows_ gathers the rows of all sections. It doesn't own them: they are children of the
        // panel and go when it is deleted.
        rows_.push_back(r);
    }
    panel->addContent(list);
    sectionTotals_[group] = total;
    selectButtons_[group] = select;
    return panel;
}

// ---- refreshing from the scanner ----

void CleanupView::refresh() {
    refreshHero();
    refreshBanner();
    const bool empty = scanner_.items().empty();
    // The spinner card is for a scan with nothing to show yet. During a later scan the items
    // already found stay on the page, and before the first scan has ended neither card appears,
    // because scannedAt is still empty.
    const bool scanning = scanner_.scanning() && empty;
    const bool nothing = !scanner_.scanning() && empty && scanner_.scannedAt().has_value();
    scanningCard_->setVisible(scanning);
    nothingCard_->setVisible(nothing);
    // A holder with nothing to show takes no space, not even the column's spacing.
    statusCards_->setVisible(scanning || nothing);
    refreshSections();
    // An empty holder would still cost the column one gap of spacing, so it is hidden when there
    // are no sections.
    sectionsHolder_->setVisible(!sectionPanels_.empty());
}

QString CleanupView::heroTitle() const {
    return title_->text();
}

// The title adds up all items, the button only the selected ones. With items of 300 MB and 200 MB
// and just the first selected, the title speaks of 500 MB and the button of 300 MB. A running scan
// replaces the title's amount, and a running clean the button's.
void CleanupView::refreshHero() {
    std::uint64_t total = 0;
    std::size_t count = 0;
    for (const auto& item : scanner_.items()) {
        total += item.size;
        // Adds one for each selected item, as true converts to 1.
        count += item.selected;
    }
    if (scanner_.scanning())
        title_->setText("Scanning\u2026");
    else if (total > 0)
        title_->setText(bytes(total) + " you can free");
    else
        title_->setText("Free up space");

    const std::uint64_t selected = scanner_.selectedSize();
    const QString label =
        scanner_.cleaning() ? QString("Cleaning\u2026") : "Clean " + bytes(selected);
    if (!clean_) {
        clean_ =
            new GradientButton(label, QString("sparkles"), Palette::brandGradient(), cleanHolder_);
        connect(clean_, &GradientButton::clicked, this, &CleanupView::confirmClean);
        cleanHolder_->layout()->addWidget(clean_);
    } else if (clean_->title() != label) {
        clean_->setTitle(label);
    }
    clean_->setBusy(scanner_.cleaning());
    // Goes by the count as well as the size, so a selected item of zero bytes still leaves the
    // button enabled.
    clean_->setEnabled(!(selected == 0 && count == 0));
    // Half opacity while nothing is selected; at full opacity the button keeps its own
    // surface effect (its shadow) alone.
    const bool dimmed = count == 0;
    // Whether the holder has an effect serves as the memory of the last state, so an effect is
    // made or removed only when dimmed changes. The effect sits on the holder because a widget can
    // have just one, and the button uses its own for the shadow. Qt deletes the old effect when
    // null is set.
    if (dimmed != (cleanHolder_->graphicsEffect() != nullptr)) {
        if (dimmed) {
            auto* effect = new QGraphicsOpacityEffect(cleanHolder_);
            effect->setOpacity(0.5);
            cleanHolder_->setGraphicsEffect(effect);
        } else {
            cleanHolder_->setGraphicsEffect(nullptr);
        }
    }

    scan_->setText(scanner_.scanning() ? "Scanning\u2026" : "Scan Again");
    scan_->setEnabled(!scanner_.scanning());
    // The two texts differ in width, so the layout is told to ask for the button's size again.
    scan_->updateGeometry();
}

void CleanupView::refreshBanner() {
    const auto& result = scanner_.lastResult();
    banner_->setVisible(result.has_value());
    if (result) {
        bannerText_->setText(text(*result));
        // The button's visibility depends on the wording of the scanner's message. A sentence that
        // no longer contains "Trash", with that capital, would hide it.
        emptyTrash_->setVisible(result->find("Trash") != std::string::npos);
        // Blocks a second request while one runs; the emptyingTrashChanged signal leads back here
        // and enables the button again.
        emptyTrash_->setEnabled(!scanner_.emptyingTrash());
    }
    emptyError_->setVisible(emptyErrorText_.has_value());
    emptyError_->setText(text(emptyErrorText_.value_or("")));
    emptyError_->setColor(systemColor(SystemColor::orange, appearanceOf(palette())));
}

void CleanupView::refreshSections() {
    // The ids in list order decide between rebuilding and updating. A changed selection leaves
    // them as they are, so the Select All button isn't deleted while its own click is still being
    // handled. A new order counts as another list.
    std::vector<std::string> ids;
    for (const auto& item : scanner_.items())
        ids.push_back(item.id);
    if (ids != shownIds_) {
        // Another list: the sections are made anew.
        for (auto& [group, panel] : sectionPanels_)
            delete panel;
        // The maps and rows_ point at widgets inside the panels just deleted, so all of them must
        // be emptied before new sections are made.
        sectionPanels_.clear();
        sectionTotals_.clear();
        selectButtons_.clear();
        rows_.clear();
        // This fixed order of groups sets the order on the page; groups without items get no
        // panel.
        for (Group group : allCleanupGroups) {
            const bool any = std::any_of(scanner_.items().begin(), scanner_.items().end(),
                                         [&](const CleanupItem& i) { return i.group == group; });
            if (!any) continue;
            vellicor::Panel* panel = makeSection(group);
            sections_->addWidget(panel);
            sectionPanels_[group] = panel;
        }
        shownIds_ = std::move(ids);
    } else {
        // The same list: each row shows its item's new state.
        for (auto* row : rows_)
            for (const auto& item : scanner_.items())
                if (item.id == row->item().id) row->setItem(item);
    }
    // Runs after a rebuild and after an update alike. Each panel has at least one item of its
    // group here, so all can't stay true merely because nothing was checked.
    for (auto& [group, panel] : sectionPanels_) {
        std::uint64_t total = 0;
        bool all = true;
        for (const auto& item : scanner_.items()) {
            if (item.group != group) continue;
            total += item.size;
            all = all && item.selected;
        }
        sectionTotals_[group]->setText(bytes(total));
        selectButtons_[group]->setText(all ? "Select None" : "Select All");
        selectButtons_[group]->updateGeometry();
    }
}

void CleanupView::refreshRoots() {
    for (auto* row : rootRows_)
        delete row;
    rootRows_.clear();
    // Taken as the file system's bytes, the same form addFolders stores, so that the two can be
    // compared. The shortened path is for the label only.
    const std::filesystem::path home = QFile::encodeName(QDir::homePath()).toStdString();
    for (const auto& path : scanner_.projectRoots()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new SymbolIcon("folder", 12, LabelStyle::secondary, row));
        layout->addWidget(new KitLabel(text(abbreviatingWithTilde(path, home)), kitFont(12.5),
                                       LabelStyle::primary, row),
                          1);
        auto* remove = new SymbolButton("minus.circle", 12, row);
        connect(remove, &SymbolButton::clicked, this, [this, path] { removeRoot(path); });
        layout->addWidget(remove);
        rootsList_->addWidget(row);
        rootRows_.push_back(row);
    }
}

void CleanupView::refreshPicker() {
    const int days = scanner_.staleDays();
    // A threshold set outside the app still shows, as its own entry after the four.
    while (picker_->count() > int(std::size(staleChoices)))
        picker_->removeItem(picker_->count() - 1);
    int index = picker_->findData(days);
    if (index < 0) {
        picker_->addItem(QString::number(days) + (days == 1 ? " day" : " days"), days);
        index = picker_->count() - 1;
    }
    picker_->setCurrentIndex(index);
}

vellicor::Panel* CleanupView::section(Group group) const {
    // Gives null for a group without items. The pointer holds only until the list of ids changes,
    // since refreshSections then deletes the panel.
    auto it = sectionPanels_.find(group);
    return it == sectionPanels_.end() ? nullptr : it->second;
}

TextButton* CleanupView::selectAllButton(Group group) const {
    // Null when the group has no section; like the section, the button is gone after the next
    // rebuild.
    auto it = selectButtons_.find(group);
    return it == selectButtons_.end() ? nullptr : it->second;
}

std::vector<CleanupRow*> CleanupView::rows() const {
    // The vector is a copy, but the rows it points to are deleted at the next rebuild, so callers
    // should ask again after a scan or a clean.
    return rows_;
}

// ---- actions ----

void CleanupView::confirmClean() {
    std::size_t count = 0;
    for (const auto& item : scanner_.items())
        count += item.selected;
    // The title names the number and size of the selected items, with "1 item" in the singular and
    // "2 items" otherwise. The last value marks the action as not destructive, which gives the
    // button the accept role.
    const Confirmation question{
        "Clean " + QString::number(count) + (count == 1 ? " item (" : " items (") +
            bytes(scanner_.selectedSize()) + ")?",
        "Folders go to the Trash, so you can put them back until you empty it. Docker, Homebrew "
        "and simulator items run their own cleanup commands. Everything here is rebuilt "
        "automatically when needed (npm install, the next build, and so on).",
        "Move to Trash and Clean", false};
    // A Desktop without a confirm function counts as a no, so nothing is cleaned without an
    // explicit yes.
    if (desktop_.confirm && desktop_.confirm(this, question)) scanner_.clean();
}

void CleanupView::confirmEmptyTrash() {
    // Marked as destructive, unlike the question before a clean, because the files can't be
    // brought back afterwards.
    const Confirmation question{"Empty the Trash?",
                                "This permanently deletes everything in the Trash, including "
                                "files you put there yourself. It can't be undone.",
                                "Empty Trash", true};
    if (!desktop_.confirm || !desktop_.confirm(this, question)) return;
    // Passing this page as the receiver keeps the callback from running once the page is gone,
    // which makes it sound to use this inside it. On success the error is empty, so the message of
    // an earlier failure disappears. The explicit refreshBanner is needed because emptyErrorText_
    // belongs to the page and no scanner signal announces it.
    scanner_.emptyTrash(this, [this](std::optional<std::string> error) {
        emptyErrorText_ = std::move(error);
        refreshBanner();
    });
}

void CleanupView::addFolders() {
    if (!desktop_.chooseFolders) return;
    const auto chosen = desktop_.chooseFolders(this);
    if (!chosen) return;
    // Works on a copy of the scanner's list and hands the whole list back, as the scanner has no
    // call for adding a single folder.
    std::vector<std::string> roots = scanner_.projectRoots();
    for (const QString& folder : *chosen) {
        // The file name's bytes as Qt had them from the disk, not the text's UTF-8.
        const std::string path = QFile::encodeName(folder).toStdString();
        // Compares exact bytes, so two spellings of one folder are both kept here; the scanner
        // drops repeats by real path when it collects the folders to walk.
        if (std::find(roots.begin(), roots.end(), path) != roots.end()) continue;
        roots.push_back(path);
        scanner_.setProjectRoots(roots);
    }
    // Setting the roots starts no scan, so it is asked for here, once for all the chosen folders
    // and even when each was already listed.
    scanner_.scan();
}

void CleanupView::removeRoot(const std::string& path) {
    // Edits a copy, so the scanner's list changes only through setProjectRoots, which also saves
    // it. No scan follows: items already found below the folder stay listed until the next one.
    std::vector<std::string> roots = scanner_.projectRoots();
    std::erase(roots, path);
    scanner_.setProjectRoots(roots);
}

} // namespace vellicor
