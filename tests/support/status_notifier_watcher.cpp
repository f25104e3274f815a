// A StatusNotifierWatcher as a program, for the scripts and benchmarks that run the app under
// a panel of this kind: runs on the session bus until it is ended, says "ready" on its output
// once it holds the name, and "registered NAME" for each item that registers. Like a panel's
// host it reads every item's properties when it registers and again the one a change signal
// names (the picture on NewIcon, and so on), so what a panel costs the app is paid here too.

#include "support/TestStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <cstdio>

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

class PanelReader : public QObject {
    Q_OBJECT
public:
    explicit PanelReader(QDBusConnection connection) : connection_(std::move(connection)) {}

    void follow(const QString& service) {
        for (const char* signal :
             {"NewIcon", "NewToolTip", "XAyatanaNewLabel", "NewTitle", "NewStatus"})
            connection_.connect(service, itemPath, itemInterface, QString::fromLatin1(signal), this,
                                SLOT(changed(QDBusMessage)));
        read(service, QStringLiteral("GetAll"), {itemInterface});
    }

public slots:
    void changed(const QDBusMessage& signal) {
        const QString member = signal.member();
        const QString property = member == QLatin1String("NewIcon")            ? "IconPixmap"
                                 : member == QLatin1String("NewToolTip")       ? "ToolTip"
                                 : member == QLatin1String("XAyatanaNewLabel") ? "XAyatanaLabel"
                                 : member == QLatin1String("NewTitle")         ? "Title"
                                                                               : "Status";
        read(signal.service(), QStringLiteral("Get"), {itemInterface, property});
    }

private:
    void read(const QString& service, const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"), method);
        call.setArguments(arguments);
        connection_.asyncCall(call);
    }

    QDBusConnection connection_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vellicor::test::TestStatusNotifierWatcher watcher;
    if (!watcher.start()) {
        std::fprintf(stderr, "the StatusNotifierWatcher name is taken\n");
        return 1;
    }
    PanelReader reader(watcher.connection());
    QObject::connect(&watcher,
                     &vellicor::test::TestStatusNotifierWatcher::StatusNotifierItemRegistered,
                     [&reader](const QString& name) {
                         reader.follow(name);
                         std::printf("registered %s\n", qPrintable(name));
                         std::fflush(stdout);
                     });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "status_notifier_watcher.moc"
