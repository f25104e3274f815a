#pragma once

// The Dev Cleanup page: a window onto the shared scanner. It starts the first scan when it
// appears, shows how much the last scan found, lists the items in one card per group, cleans
// the selected ones after a confirmation, shows the last result with an offer to empty the
// Trash, and edits the folders searched for projects and the age from which a project is old.
// Its own state is the message of a failed emptying of the Trash; everything else is read
// from the scanner whenever the scanner changes.

#include "fix/cleanup/CleanupItem.h"

#include <QScrollArea>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vellicor {

class CleanupRow;
class CleanupScanner;
class FileRevealer;
class GradientButton;
class KitLabel;
class Panel;
class TextButton;

class CleanupView : public QScrollArea {
    Q_OBJECT
public:
    // A question for the user: a title, a message and the one action that goes ahead.
    struct Confirmation {
        QString title;
        QString message;
        QString action;
        bool destructive = false;
    };

    // What the page asks the desktop for. The app's own are the file manager, message boxes
    // and the folder chooser; tests hand in their own.
    struct Desktop {
        FileRevealer* revealer = nullptr;
        // True when the user chose the action.
        std::function<bool(QWidget* parent, const Confirmation&)> confirm;
        // The folders chosen, or none when the user cancelled.
        std::function<std::optional<QStringList>(QWidget* parent)> chooseFolders;
        // The app's own.
        static Desktop standard();
    };

    CleanupView(CleanupScanner& scanner, Desktop desktop, QWidget* parent = nullptr);

    // ---- what the page shows, for its checks ----
    QString heroTitle() const;
    GradientButton* cleanButton() const { return clean_; }
    QWidget* cleanButtonHolder() const { return cleanHolder_; }
    TextButton* scanButton() const { return scan_; }
    QWidget* resultBanner() const { return banner_; }
    QPushButton* emptyTrashButton() const { return emptyTrash_; }
    KitLabel* emptyErrorLabel() const { return emptyError_; }
    QWidget* scanningCard() const { return scanningCard_; }
    QWidget* nothingCard() const { return nothingCard_; }
    // The section of a group, when it is shown.
    vellicor::Panel* section(CleanupItem::Group group) const;
    TextButton* selectAllButton(CleanupItem::Group group) const;
    std::vector<CleanupRow*> rows() const;
    QComboBox* stalePicker() const { return picker_; }
    std::vector<QWidget*> rootRows() const { return rootRows_; }

    // ---- the page's actions ----
    void addFolders();
    void removeRoot(const std::string& path);
    void confirmClean();
    void confirmEmptyTrash();

    static constexpr int padding = 16, spacing = 12;
    static constexpr int heroHeight = 140;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHero();
    QWidget* makeBanner();
    QWidget* makeStatusCards();
    vellicor::Panel* makeRootsCard();
    vellicor::Panel* makeSection(CleanupItem::Group group);

    void refresh();
    void refreshHero();
    void refreshBanner();
    void refreshSections();
    void refreshRoots();
    void refreshPicker();

    CleanupScanner& scanner_;
    Desktop desktop_;
    std::optional<std::string> emptyErrorText_;

    QVBoxLayout* column_;
    KitLabel* title_;
    GradientButton* clean_;
    QWidget* cleanHolder_;
    TextButton* scan_;
    QWidget* banner_;
    KitLabel* bannerText_;
    QPushButton* emptyTrash_;
    KitLabel* emptyError_;
    QWidget* statusCards_;
    QWidget* scanningCard_;
    QWidget* nothingCard_;
    QWidget* sectionsHolder_;
    QVBoxLayout* sections_;
    std::map<CleanupItem::Group, vellicor::Panel*> sectionPanels_;
    std::map<CleanupItem::Group, KitLabel*> sectionTotals_;
    std::map<CleanupItem::Group, TextButton*> selectButtons_;
    std::vector<CleanupRow*> rows_;
    std::vector<std::string> shownIds_; // the ids the sections were built for, in order
    QVBoxLayout* rootsList_;
    std::vector<QWidget*> rootRows_;
    QComboBox* picker_;
};

} // namespace vellicor
