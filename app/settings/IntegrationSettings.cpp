/*
 * Builds the tab for the terminal command and the AI app configuration texts, and keeps its labels
 * in step with the command link. The constructor reads the link's state and the three texts once,
 * lays out the sections and ends in showInstalled(). install() and reread() go through the same
 * method after refreshing the state, so caption, button and error are set in one place. The
 * configuration rows show text shortened by cutToLines(), while each Copy button holds the full
 * string and hands it to copySnippet().
 */
#include "app/settings/IntegrationSettings.h"

#include "app/CommandLineTool.h"
#include "app/settings/SettingsForm.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SystemColors.h"

#include <QClipboard>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace vellicor {

// Each paragraph is wrapped on its own by a QTextLayout, and the slices it yields are joined with
// line breaks. With maxLines 5, seven short paragraphs fill five lines, the sixth is never laid
// out and the fifth line gets the ellipsis. A maxLines of 0 gives an empty string.
QString cutToLines(const QString& text, const QFont& font, double width, int maxLines) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    bool more = false;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size() && !more; ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            // The line beyond the limit is created only to learn that the paragraph goes on; it is
            // never stored.
            if (int(lines.size()) == maxLines) {
                more = true;
                break;
            }
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // A paragraph can end exactly on the last permitted line; the text is still cut when
        // another paragraph follows.
        if (int(lines.size()) == maxLines && p + 1 < paragraphs.size()) more = true;
    }
    if (more && !lines.isEmpty()) {
        // The ellipsis has to fit: the last line gives way to it.
        QString last = lines.back();
        const QString ellipsis = QStringLiteral("…");
        // If the width cannot hold even the ellipsis, the loop ends on an empty string and the
        // ellipsis stands alone.
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        lines.back() = last + ellipsis;
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

// A configuration text in a row: as many lines as the row's width makes of it, at most five,
// selectable.
class SnippetLabel : public QLabel {
public:
    SnippetLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFont(kitFont(10.5, QFont::Normal, FontDesign::monospaced));
        // The width hint is ignored so that a long configuration line cannot widen the form.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Assistive tools get the whole text even when the row shows it cut.
        setAccessibleDescription(full_);
        recolour();
        setText(full_);
    }

    bool hasHeightForWidth() const override { return true; }
    // Measured from the full text, not from what is shown, so the cut made in resizeEvent() cannot
    // change the height asked for. Four line breaks in the cut text mean five lines; at a line
    // spacing of 13.3 that is 66.5, rounded up to 67 to leave room for the last line.
    int heightForWidth(int width) const override {
        const QString shown = cutToLines(full_, font(), width, IntegrationSettings::snippetLines);
        return int(std::ceil(QFontMetricsF(font()).lineSpacing() * double(shown.count('\n') + 1)));
    }
    QSize sizeHint() const override { return {100, heightForWidth(width() > 0 ? width() : 400)}; }
    QSize minimumSizeHint() const override { return {40, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Cutting starts from full_ each time, so a wider row regains the words a narrower one
        // lost.
        setText(cutToLines(full_, font(), width(), IntegrationSettings::snippetLines));
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !recolouring_) recolour();
    }

private:
    // The secondary style of the palette this label is in: its parent's (its own holds the
    // colour set here).
    void recolour() {
        // setPalette() sends a PaletteChange back to this label; the flag keeps changeEvent() from
        // calling recolour() again without end.
        recolouring_ = true;
        QPalette p = palette();
        p.setColor(QPalette::WindowText,
                   secondaryColor(parentWidget() ? parentWidget()->palette() : p));
        setPalette(p);
        recolouring_ = false;
    }

    QString full_;
    bool recolouring_ = false;
};

} // namespace

IntegrationSettings::IntegrationSettings(const SettingsEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), installed_(env.commandLink.isInstalled()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    FormSection* terminal = form->addSection(QStringLiteral("Terminal command"));
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new KitLabel(QStringLiteral("tavry"),
                                  kitFont(13, QFont::Normal, FontDesign::monospaced),
                                  LabelStyle::primary, row));
    caption_ = new KitLabel(QString(), kitFont(11), LabelStyle::secondary, row);
    names->addWidget(caption_);
    line->addLayout(names, 1);
    install_ = new QPushButton(row);
    install_->setAutoDefault(false);
    line->addWidget(install_, 0, Qt::AlignVCenter);
    terminal->addRow(row);
    // The label has no parent until addRow() puts it into a row widget. showInstalled() reaches
    // that row through parentWidget(), so it must not run before the row is added.
    errorLabel_ = new KitLabel(QString(), kitFont(11), LabelStyle::primary);
    errorLabel_->setMaximumLines(6);
    terminal->addRow(errorLabel_);
    connect(install_, &QPushButton::clicked, this, &IntegrationSettings::install);

    FormSection* mcp = form->addSection(
        QStringLiteral("MCP server for AI apps"),
        QStringLiteral(
            "Read-only: AI apps can see your computer's vitals, busiest apps, dev servers and "
            "agents. They can't quit anything."));
    const std::array<std::pair<QString, std::string>, 3> snippets{{
        {QStringLiteral("Claude Code"), env_.mcp.addCommandLine()},
        {QStringLiteral("Claude Desktop / Cursor (JSON)"), env_.mcp.json()},
        {QStringLiteral("Codex (config.toml)"), env_.mcp.toml()},
    }};
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        const QString title = snippets[i].first;
        const QString text = QString::fromStdString(snippets[i].second);
        // The title doubles as the key by which copySnippet() finds the row to mark, so the titles
        // must differ.
        titles_[i] = title;
        auto* snippetRow = new QWidget;
        auto* across = new QHBoxLayout(snippetRow);
        across->setContentsMargins(0, 0, 0, 0);
        auto* down = new QVBoxLayout;
        down->setSpacing(4);
        down->addWidget(new KitLabel(title, kitFont(13), LabelStyle::primary, snippetRow));
        snippets_[i] = new SnippetLabel(text, snippetRow);
        down->addWidget(snippets_[i]);
        across->addLayout(down, 1);
        copy_[i] = new QPushButton(QStringLiteral("Copy"), snippetRow);
        copy_[i]->setAutoDefault(false);
        // The buttons read alike, so the title tells them apart for assistive tools.
        copy_[i]->setAccessibleDescription(title);
        across->addWidget(copy_[i], 0, Qt::AlignTop);
        mcp->addRow(snippetRow);
        // Text and title are captured by value because the loop's locals are gone by the time the
        // button is clicked.
        connect(copy_[i], &QPushButton::clicked, this,
                [this, text, title] { copySnippet(text, title); });
    }

    FormSection* shortcuts = form->addSection(QStringLiteral("Desktop automation"));
    shortcuts->addRow(formCaption(
        QStringLiteral("Vellicor adds “Get Computer Vitals”, “Which App Is Busiest” and “Open "
                       "Vellicor” to the session bus, for desktop automation and scripts.")));

    showInstalled();
}

// A run that returns no message, a dismissed password dialog included, clears the error of an
// earlier one.
void IntegrationSettings::install() {
    const auto message = env_.commandLink.install();
    error_ = message ? std::optional(QString::fromStdString(*message)) : std::nullopt;
    installed_ = env_.commandLink.isInstalled();
    showInstalled();
}

// All buttons are relabelled on each copy, so at most one row reads as copied, and it does so
// until another row is copied.
void IntegrationSettings::copySnippet(const QString& text, const QString& title) {
    QGuiApplication::clipboard()->setText(text);
    copied_ = title;
    for (std::size_t i = 0; i < copy_.size(); ++i)
        copy_[i]->setText(copied_ == titles_[i] ? QStringLiteral("Copied")
                                                : QStringLiteral("Copy"));
}

// error_ is left alone, so the message of a failed install stays up across a reread.
void IntegrationSettings::reread() {
    installed_ = env_.commandLink.isInstalled();
    showInstalled();
}

// The error's whole row is hidden, not just its label, so its padding goes too and the card draws
// no hairline for it.
void IntegrationSettings::showInstalled() {
    caption_->setText(installed_
                          ? QStringLiteral("Installed at ") + QString::fromUtf8(commandLinkPath)
                          : QStringLiteral("Try: tavry, tavry apps, tavry ports, tavry --json"));
    install_->setText(installed_ ? QStringLiteral("Reinstall")
                                 : QStringLiteral("Install Command…"));
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setColor(systemColor(SystemColor::orange, appearanceOf(palette())));
    // The row that carries the message is there only while there is one.
    errorLabel_->parentWidget()->setVisible(error_.has_value());
}

// The orange is picked for the palette's appearance, so a palette change has to pick it again.
void IntegrationSettings::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        errorLabel_->setColor(systemColor(SystemColor::orange, appearanceOf(palette())));
}

QString IntegrationSettings::installCaption() const {
    return caption_->text();
}

QString IntegrationSettings::errorText() const {
    return error_.value_or(QString());
}

} // namespace vellicor
