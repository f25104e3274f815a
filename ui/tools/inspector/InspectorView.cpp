#include "ui/tools/inspector/InspectorView.h"

#include "app/AppState.h"
#include "model/Formatters.h"
#include "platform/FileRevealer.h"
#include "platform/FileSystem.h"
#include "platform/ProcessSignals.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/Pill.h"
#include "ui/kit/ScrollingPage.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/BackgroundRun.h"
#include "ui/tools/MachineSignals.h"
#include "ui/tools/agents/DisclosureButton.h"
#include "ui/tools/agents/EmptyState.h"
#include "ui/tools/inspector/OpenFilesList.h"
#include "ui/tools/inspector/ProcessReport.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vellicor {

namespace {

constexpr int headerPadding = 18;
constexpr int sectionPadding = 18;
const QString dash = QStringLiteral("—");

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString bytesText(const std::optional<std::uint64_t>& bytes) {
    return bytes ? text(formatBytes(static_cast<double>(*bytes))) : dash;
}

QString yesNoDash(const std::optional<bool>& value) {
    if (!value) return dash;
    return *value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QColor systemTint(SystemColor color, const QWidget* widget) {
    return systemColor(color, appearanceOf(widget->palette()));
}

// A badge, named for assistive tools by its word.
Pill* badge(const QString& word, const QColor& color, QWidget* parent) {
    auto* pill = new Pill(word, color, parent);
    pill->setAccessibleName(word);
    return pill;
}

// The box the command line sits in: a faint rounded card.
class CommandBox : public QWidget {
public:
    explicit CommandBox(const QString& command, QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        label = new KitLabel(command, kitFont(11.5, QFont::Normal, FontDesign::monospaced),
                             LabelStyle::primary, this);
        label->setMaximumLines(200);
        label->setSelectable(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(label);
    }

    KitLabel* label;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()), 8),
                   withOpacity(primaryColor(palette()), 0.05));
    }
};

// A column of rows, as each section holds them.
QWidget* rowsColumn(QWidget* parent, QVBoxLayout*& layout) {
    auto* column = new QWidget(parent);
    layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return column;
}

QPushButton* sheetButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    // Return belongs to "Done" whichever button has the focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

std::optional<QString> inspectorIconPath(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    const auto at = path->find(".app/");
    if (at != std::string::npos) return text(path->substr(0, at) + ".app");
    return text(*path);
}

InspectorView::Services InspectorView::Services::standard(WorkPool& pool) {
    static DesktopFileRevealer revealer;
    Services s;
    s.read = [](std::int32_t pid) { return readProcessDetails(pid); };
    s.processSignals = &machineSignals();
    s.revealer = &revealer;
    s.chooseReportFile = [](QWidget* parent,
                            const QString& proposedName) -> std::optional<QString> {
        QFileDialog dialog(parent, QStringLiteral("Export CSV"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("Comma-separated text (*.csv)"));
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setDirectory(QDir::homePath());
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    s.showFailure = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox alert(QMessageBox::Warning, QStringLiteral("Vellicor"), title, QMessageBox::Ok,
                          parent);
        alert.setTextFormat(Qt::PlainText);
        alert.setInformativeText(text);
        alert.exec();
    };
    s.pool = &pool;
    return s;
}

InspectorView::InspectorView(std::int32_t pid, AppState& app, Services services,
                             std::optional<ProcessDetails> details, QWidget* parent)
    : QWidget(parent), pid_(pid), app_(app), services_(std::move(services)),
      details_(std::move(details)) {
    setFixedSize(sheetWidth, sheetHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);

    scroll_ = new QScrollArea(this);
    makePageScroller(*scroll_);
    column->addWidget(scroll_, 1);
    refresh();
}

void InspectorView::buildHeader(QVBoxLayout* column) {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
    row->setSpacing(12);
    icon_ = new AppIconView(std::nullopt, 40, header);
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* titles = new QWidget(header);
    auto* stack = new QVBoxLayout(titles);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    name_ = new KitLabel(QString(), kitFont(18, QFont::Bold, FontDesign::rounded),
                         LabelStyle::primary, titles);
    stack->addWidget(name_);
    badges_ = new QWidget(titles);
    auto* badgeRow = new QHBoxLayout(badges_);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(6);
    stack->addWidget(badges_);
    row->addWidget(titles, 1, Qt::AlignVCenter);

    export_ = sheetButton(QStringLiteral("Export CSV…"), header);
    connect(export_, &QPushButton::clicked, this, [this] {
        if (details_) exportCSV(*details_);
    });
    row->addWidget(export_, 0, Qt::AlignVCenter);
    done_ = new QPushButton(QStringLiteral("Done"), header);
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &InspectorView::dismiss);
    row->addWidget(done_, 0, Qt::AlignVCenter);
    column->addWidget(header);
}

QWidget* InspectorView::body() const {
    return scroll_->widget();
}

void InspectorView::refresh() {
    refreshHeader();
    reveal_ = quit_ = forceQuit_ = nullptr;
    filesToggle_ = nullptr;
    files_ = nullptr;
    scroll_->setWidget(makeBody()); // the old body goes
    scroll_->widget()->setAutoFillBackground(false);
}

void InspectorView::refreshHeader() {
    static_cast<AppIconView*>(icon_)->setPath(
        inspectorIconPath(details_ ? details_->path : std::nullopt));
    name_->setText(details_ ? text(details_->name) : QStringLiteral("Process %1").arg(pid_));

    auto* row = static_cast<QHBoxLayout*>(badges_->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row->addWidget(new KitLabel(QString::asprintf("PID %d", pid_), kitFont(10),
                                LabelStyle::secondary, badges_));
    if (details_ && details_->signatureValid) {
        if (*details_->signatureValid)
            row->addWidget(
                badge(details_->isApple ? QStringLiteral("Apple") : QStringLiteral("Signed"),
                      systemTint(SystemColor::green, this), badges_));
        else
            row->addWidget(badge(QStringLiteral("Invalid signature"),
                                 systemTint(SystemColor::red, this), badges_));
    }
    if (details_ && details_->sandboxed == true)
        row->addWidget(badge(QStringLiteral("Sandboxed"), Palette::blue(), badges_));
    row->addStretch(1);
    export_->setVisible(details_.has_value());
}

QWidget* InspectorView::makeBody() {
    if (details_) return makeSections(*details_);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    if (loaded_) {
        // 40 around the state, its own margins (20 across, 24 down) included.
        layout->setContentsMargins(20, 16, 20, 16);
        auto* ended = new EmptyState(QStringLiteral("This process has ended"),
                                     QStringLiteral("xmark.circle"), QString());
        ended->description()->hide(); // the state has a title alone
        layout->addWidget(ended, 0, Qt::AlignTop);
    } else {
        layout->setContentsMargins(60, 60, 60, 60);
        layout->addWidget(new Spinner(20), 0, Qt::AlignHCenter | Qt::AlignTop);
    }
    layout->addStretch(1);
    return body;
}

QWidget* InspectorView::makeSections(const ProcessDetails& d) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(sectionPadding, 0, sectionPadding, sectionPadding);
    column->setSpacing(12);
    QVBoxLayout* rows = nullptr;

    // Process
    auto* process = new Panel(QStringLiteral("Process"), QStringLiteral("gearshape.fill"),
                              systemTint(SystemColor::gray, this), std::nullopt, body);
    process->addContent(rowsColumn(process, rows));
    rows->addWidget(new InfoRow(QStringLiteral("Path"), d.path ? text(*d.path) : dash));
    rows->addWidget(new InfoRow(QStringLiteral("Parent"),
                                QStringLiteral("%1 (%2)")
                                    .arg(d.parentName ? text(*d.parentName) : QStringLiteral("?"))
                                    .arg(d.ppid)));
    rows->addWidget(new InfoRow(QStringLiteral("User"), text(d.user)));
    if (d.started)
        rows->addWidget(new InfoRow(
            QStringLiteral("Started"),
            text(formatLocalized(*d.started, DateStyle::mediumStyle, DateStyle::mediumStyle))));
    if (d.directory)
        rows->addWidget(new InfoRow(QStringLiteral("Working directory"), text(*d.directory)));
    if (!d.arguments.empty()) {
        auto* block = new QWidget;
        auto* stack = new QVBoxLayout(block);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(new KitLabel(QStringLiteral("Command line"), kitFont(12.5),
                                      LabelStyle::secondary, block));
        QStringList arguments;
        for (const std::string& a : d.arguments)
            arguments << text(a);
        stack->addWidget(new CommandBox(arguments.join(QLatin1Char(' ')), block));
        rows->addWidget(block);
    }
    column->addWidget(process);

    // Resources
    auto* resources = new Panel(QStringLiteral("Resources"), QStringLiteral("chart.bar.fill"),
                                Palette::blue(), std::nullopt, body);
    resources->addContent(rowsColumn(resources, rows));
    rows->addWidget(new InfoRow(QStringLiteral("CPU time"),
                                d.cpuTime ? text(formatFixed(*d.cpuTime, 1) + " s")
                                          : QStringLiteral("Needs administrator rights")));
    rows->addWidget(new InfoRow(QStringLiteral("Memory"), bytesText(d.memory)));
    rows->addWidget(new InfoRow(QStringLiteral("Peak memory"), bytesText(d.peakMemory)));
    if (d.memory && d.peakMemory && *d.peakMemory != 0)
        rows->addWidget(
            new UsageBar(double(*d.memory) / double(*d.peakMemory), Palette::purple(), 5));
    rows->addWidget(new InfoRow(QStringLiteral("Threads"), QString::number(d.threads)));
    column->addWidget(resources);

    // Code signature, where the probe learnt something of it. Linux executables carry none, and
    // a section of dashes and "Not signed" would only say what Linux cannot know.
    if (d.signingID || d.teamID || d.authority || d.signatureValid || d.hardenedRuntime ||
        d.sandboxed || d.isApple) {
        const QColor orange = systemTint(SystemColor::orange, this);
        auto* signature =
            new Panel(QStringLiteral("Code signature"), QStringLiteral("checkmark.seal.fill"),
                      d.signatureValid == true ? systemTint(SystemColor::green, this) : orange,
                      std::nullopt, body);
        signature->addContent(rowsColumn(signature, rows));
        if (d.authority)
            rows->addWidget(new InfoRow(QStringLiteral("Signed by"), text(*d.authority)));
        else
            rows->addWidget(
                new InfoRow(QStringLiteral("Signed by"), QStringLiteral("Not signed"), orange));
        rows->addWidget(
            new InfoRow(QStringLiteral("Identifier"), d.signingID ? text(*d.signingID) : dash));
        rows->addWidget(new InfoRow(QStringLiteral("Team ID"), d.teamID    ? text(*d.teamID)
                                                               : d.isApple ? QStringLiteral("Apple")
                                                                           : dash));
        if (!d.signatureValid)
            rows->addWidget(new InfoRow(QStringLiteral("Signature"), dash));
        else if (*d.signatureValid)
            rows->addWidget(new InfoRow(QStringLiteral("Signature"), QStringLiteral("Valid")));
        else
            rows->addWidget(new InfoRow(QStringLiteral("Signature"), QStringLiteral("Invalid"),
                                        systemTint(SystemColor::red, this)));
        rows->addWidget(
            new InfoRow(QStringLiteral("Hardened runtime"), yesNoDash(d.hardenedRuntime)));
        rows->addWidget(new InfoRow(QStringLiteral("App Sandbox"), yesNoDash(d.sandboxed)));
        column->addWidget(signature);
    }

    // Network & files
    auto* files = new Panel(QStringLiteral("Network & files"), QStringLiteral("doc.on.doc.fill"),
                            systemTint(SystemColor::teal, this), std::nullopt, body);
    files->addContent(rowsColumn(files, rows));
    QStringList ports;
    for (const std::string& p : d.ports)
        ports << text(p);
    rows->addWidget(
        new InfoRow(QStringLiteral("Listening ports"),
                    ports.isEmpty() ? QStringLiteral("None") : ports.join(QStringLiteral(", "))));
    rows->addWidget(new InfoRow(QStringLiteral("Open files"), QString::number(d.openFiles.size())));
    if (!d.openFiles.empty()) {
        filesToggle_ = new DisclosureButton;
        filesToggle_->setText(QStringLiteral("Show open files"));
        filesToggle_->setOpen(showFiles_);
        connect(filesToggle_, &DisclosureButton::clicked, this,
                [this] { setShowFiles(!showFiles_); });
        rows->addWidget(filesToggle_);
        QStringList listed;
        const std::size_t shown = std::min<std::size_t>(d.openFiles.size(), listedFiles);
        for (std::size_t i = 0; i < shown; ++i)
            listed << text(d.openFiles[i]);
        files_ = new OpenFilesList(listed);
        files_->setVisible(showFiles_);
        rows->addWidget(files_);
    }
    column->addWidget(files);

    // The process's buttons
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    if (d.path) {
        reveal_ = sheetButton(QStringLiteral("Show in Files"), body);
        connect(reveal_, &QPushButton::clicked, this, [this] {
            if (details_ && details_->path && services_.revealer)
                services_.revealer->reveal(*details_->path);
        });
        buttons->addWidget(reveal_);
    }
    buttons->addStretch(1);
    quit_ = sheetButton(QStringLiteral("Quit"), body);
    connect(quit_, &QPushButton::clicked, this, [this] { quitProcess(false); });
    buttons->addWidget(quit_);
    forceQuit_ = sheetButton(QStringLiteral("Force Quit"), body);
    QPalette destructive = forceQuit_->palette();
    destructive.setColor(QPalette::ButtonText, systemTint(SystemColor::red, this));
    forceQuit_->setPalette(destructive);
    connect(forceQuit_, &QPushButton::clicked, this, [this] { quitProcess(true); });
    buttons->addWidget(forceQuit_);
    column->addLayout(buttons);
    column->addStretch(1);
    return body;
}

void InspectorView::setShowFiles(bool on) {
    if (on == showFiles_) return;
    showFiles_ = on;
    if (filesToggle_) filesToggle_->setOpen(on);
    if (files_) files_->setVisible(on);
}

void InspectorView::loadDetails() {
    if (loadStarted_) return;
    loadStarted_ = true;
    runInBackground(
        *services_.pool, this, [read = services_.read, pid = pid_] { return read(pid); },
        [this](std::optional<ProcessDetails> details) {
            details_ = std::move(details);
            loaded_ = true;
            refresh();
        });
}

void InspectorView::exportCSV(const ProcessDetails& details) {
    if (!services_.chooseReportFile) return;
    const auto chosen =
        services_.chooseReportFile(this, QString::fromStdString(proposedReportName(details)));
    if (!chosen || chosen->isEmpty()) return;
    if (writeFileAtomically(QFile::encodeName(*chosen).toStdString(), processReportCSV(details)))
        return;
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    if (services_.showFailure)
        services_.showFailure(
            this, QStringLiteral("Couldn’t export the report"),
            QStringLiteral("%1 could not be saved: %2.").arg(QFileInfo(*chosen).fileName(), why));
}

void InspectorView::quitProcess(bool force) {
    // No confirmation, and the outcome is not looked at: the sheet closes either way.
    if (details_ && services_.processSignals)
        services_.processSignals->send(pid_, details_->started, force ? SIGKILL : SIGTERM);
    dismiss();
}

void InspectorView::dismiss() {
    app_.setInspecting(std::nullopt);
}

void InspectorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Palette::windowBackground(palette()));
}

void InspectorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadDetails();
}

void InspectorView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The system colours of the sections differ between light and dark.
    if (event->type() == QEvent::PaletteChange && scroll_) refresh();
}

} // namespace vellicor
