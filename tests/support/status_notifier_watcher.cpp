// A StatusNotifierWatcher as a program, for the scripts and benchmarks that run the app under
// a panel of this kind: runs on the session bus until it is ended, says "ready" on its output
// once it holds the name, and "registered NAME" for each item that registers.

#include "support/TestStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vellicor::test::TestStatusNotifierWatcher watcher;
    if (!watcher.start()) {
        std::fprintf(stderr, "the StatusNotifierWatcher name is taken\n");
        return 1;
    }
    QObject::connect(&watcher,
                     &vellicor::test::TestStatusNotifierWatcher::StatusNotifierItemRegistered,
                     [](const QString& name) {
                         std::printf("registered %s\n", qPrintable(name));
                         std::fflush(stdout);
                     });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
