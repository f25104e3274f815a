#pragma once

// The Integrations tab: the terminal command `tavry` (the command link, made with
// administrator rights), the read-only MCP server for AI apps with one ready-made
// configuration text per kind of app, each with a Copy button, and a note on the desktop
// actions. The texts show at most five lines; Copy always copies the whole text, as plain text.

#include "app/settings/SettingsEnvironment.h"

#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QPushButton;

namespace vellicor {

class KitLabel;

class IntegrationSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int snippetLines = 5;

    explicit IntegrationSettings(const SettingsEnvironment& env, QWidget* parent = nullptr);

    // Makes the command link (the desktop asks for an administrator's password), then reads
    // again whether it is in place, whatever came of it.
    void install();
    // Puts the text on the clipboard as plain text and marks its row as copied.
    void copySnippet(const QString& text, const QString& title);
    // Reads the command link again: it may have been made or removed outside this window.
    void reread();

    QPushButton* installButton() const { return install_; }
    QString installCaption() const;
    // The message of the last failed install; empty when there is none.
    QString errorText() const;
    // Claude Code, Claude Desktop / Cursor (JSON), Codex (config.toml).
    const std::array<QPushButton*, 3>& copyButtons() const { return copy_; }
    const std::array<QLabel*, 3>& snippetTexts() const { return snippets_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showInstalled();

    SettingsEnvironment env_;
    bool installed_ = false;
    std::optional<QString> error_;
    std::optional<QString> copied_;
    KitLabel* caption_;
    QPushButton* install_;
    KitLabel* errorLabel_;
    std::array<QString, 3> titles_;
    std::array<QPushButton*, 3> copy_{};
    std::array<QLabel*, 3> snippets_{};
};

// The configuration text as a row shows it: its lines wrapped to `width` in `font` (anywhere,
// keeping their leading blanks), at most `maxLines` of them, the last cut with "…" when the
// text goes on.
QString cutToLines(const QString& text, const QFont& font, double width, int maxLines);

} // namespace vellicor
