// The main window is a widget: the tests run inside one QApplication (offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velna"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
