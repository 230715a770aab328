// A settings board on a scrolling sheet, with a scripted dialog host and its own temporary
// folder, which is also the current folder while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "state/map_state.h"
#include "platform/cp932.h"
#include "platform/dialog_host.h"
#include "settings/settings_board.h"

namespace velna {

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    open.Filter = OpenDialogFilters();
    save.Filter = SaveDialogFilters();
    area = std::make_unique<QScrollArea>();
    area->resize(800, 600);
    auto* sheet = new QWidget;
    sheet->resize(1600, 1600);
    area->setWidget(sheet);
    board = new SettingBoard(sheet, state, SharedDialogs{host, open, save, colour});
    board->SetStatusText = [this](int panel, const QString& text) { panels[panel] = text; };
    board->SetMenuChecks = [this](const DisplayMenuChecks& c) {
      menuChecks = c;
      ++menuCheckCalls;
    };
  }
  void TearDown() override { QDir::setCurrent(oldCwd); }

  // A file in the test folder with the given bytes.
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QByteArray Sjis(const QString& text) { return Cp932Encode(text); }

  QTemporaryDir dir;
  QString oldCwd;
  MapState state;
  ScriptedDialogHost host;
  FileDialogState open;
  FileDialogState save;
  ColorDialogState colour;
  std::unique_ptr<QScrollArea> area;
  SettingBoard* board = nullptr;  // owned by the sheet
  std::map<int, QString> panels;
  DisplayMenuChecks menuChecks;
  int menuCheckCalls = 0;
};

}  // namespace velna
