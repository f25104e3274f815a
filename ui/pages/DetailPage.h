#pragma once

// The common frame of the pages that show one resource or tool in detail: a vertically
// scrolling column, 20 points in from every edge, headed by the page header of the page the
// main window shows (title, subtitle, symbol and colour of `AppState::sidebar`), with the
// page's own content 14 points below it. The header scrolls with the content. The content
// takes the column's width (up to its own maximum, then it stays at the leading edge) and its
// own height; it must not count on filling the window's height.

#include <QScrollArea>

class QHBoxLayout;

namespace vellicor {

class AppState;
class PageHeader;

class DetailPage : public QScrollArea {
    Q_OBJECT
public:
    // The header is made from the page shown when the frame is made; the main window makes a
    // new page, and so a new frame, whenever the page changes. `content` may come later.
    explicit DetailPage(AppState& app, QWidget* content = nullptr, QWidget* parent = nullptr);

    // Puts `content` under the header, replacing (and deleting) any content before it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    PageHeader* header() const { return header_; }

    static constexpr int margin = 20;
    static constexpr int spacing = 14;

private:
    PageHeader* header_;
    QWidget* content_ = nullptr;
    QHBoxLayout* contentRow_;
};

} // namespace vellicor
