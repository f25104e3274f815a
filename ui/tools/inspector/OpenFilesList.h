#pragma once

// The inspector's list of open files: one path per line in small monospaced type, shortened
// in the middle when it does not fit (the folder's start and the file's name both stay in
// view). A line is selected with a click (Shift extends, Ctrl+A takes all), and Ctrl+C or the
// context menu copies the selected paths whole, one per line. One widget draws every line:
// a few hundred rows of their own would cost far more than the list is worth.

#include <QStringList>
#include <QWidget>
#include <optional>

namespace vellicor {

class OpenFilesList : public QWidget {
    Q_OBJECT
public:
    explicit OpenFilesList(QStringList paths, QWidget* parent = nullptr);

    const QStringList& paths() const { return paths_; }
    // The text of line `index` as drawn at the present width.
    QString shownText(int index) const;
    // The selected lines, first to last, and what Copy puts on the clipboard.
    std::pair<int, int> selection() const;
    QString selectedText() const;
    void selectLines(int first, int last);

    double rowHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double fontSize = 11;
    static constexpr double lineGap = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int lineAt(double y) const;
    void copy() const;

    QStringList paths_;
    std::optional<int> anchor_;
    std::optional<int> current_;
};

} // namespace vellicor
