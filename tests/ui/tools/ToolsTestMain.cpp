// The tools pages' tests run in an offscreen application with the kit's faces registered and
// config and data folders of their own.

#include "ui/kit/Fonts.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// The offscreen platform notes that it cannot pass size hints on for fixed-size windows, nor
// raise a window; that says nothing about the pages.
QtMessageHandler qtHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")) ||
        message.contains(QLatin1String("does not support raise")))
        return;
    if (qtHandler) qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    qtHandler = qInstallMessageHandler(quietHandler);
    std::string home = (std::filesystem::temp_directory_path() / "vellicor-tools-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LANG", "en_US.UTF-8", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    vellicor::setUpKit();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return result;
}
