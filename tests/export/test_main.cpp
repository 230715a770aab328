// The figures are drawn by widgets: the tests run inside one QApplication (offscreen platform,
// whose clipboard works within the process).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The faces the views name, as the program installs them.
  QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), {QStringLiteral("IPAGothic")});
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
