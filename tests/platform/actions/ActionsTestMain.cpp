// The desktop-action tests need an event loop for D-Bus; ctest runs them on a private session
// bus of their own (dbus-run-session).

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
