#include <gtest/gtest.h>

#include <QGuiApplication>

// The clipboard tests need the system's own window platform where it has one (Windows);
// elsewhere they run offscreen.
int main(int argc, char** argv) {
#ifndef Q_OS_WIN
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
