/*
 * Lays out the settings pages as tabs and keeps the tabs' icons in the palette's primary colour.
 * The constructor makes the pages from the environment, adds them in a fixed order and then draws
 * the icons, which drawTabSymbols does again on each palette change. The window that holds the
 * view calls reread to bring the pages up to date.
 */
#include "app/settings/SettingsView.h"

#include "app/settings/AlertSettings.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/IntegrationSettings.h"
#include "app/settings/MenuBarSettings.h"
#include "app/settings/SettingsForm.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

namespace vellicor {

namespace {

// Matched to the tabs by index, so the order here must be that of the addTab calls; a fifth tab
// without a fifth symbol would read past the end of the array.
constexpr std::array<const char*, 4> tabSymbols{"gearshape", "menubar.rectangle", "bell.badge",
                                                "terminal"};

} // namespace

SettingsView::SettingsView(const SettingsEnvironment& env, QWidget* parent) : QWidget(parent) {
    setFixedSize(fixedSize);
    setFont(kitFont(13));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(false);
    general_ = new GeneralSettings(env);
    menuBar_ = new MenuBarSettings(env.prefs);
    alerts_ = new AlertSettings(env);
    integrations_ = new IntegrationSettings(env);
    tabs_->addTab(general_, QStringLiteral("General"));
    tabs_->addTab(menuBar_, QStringLiteral("Panel"));
    tabs_->addTab(alerts_, QStringLiteral("Alerts"));
    tabs_->addTab(integrations_, QStringLiteral("Integrations"));
    layout->addWidget(tabs_);
    drawTabSymbols();
}

// The Panel tab is left out: it is built from the preferences alone.
void SettingsView::reread() {
    general_->reread();
    alerts_->reread();
    integrations_->reread();
}

void SettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) drawTabSymbols();
}

void SettingsView::drawTabSymbols() {
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->setTabIcon(i, symbolIcon(QString::fromUtf8(tabSymbols[std::size_t(i)]),
                                        primaryColor(palette()), 16));
}

} // namespace vellicor
