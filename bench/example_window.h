// The window's map views on the bundled example settings (three-view layout, base map, window
// client 1280 x 1000) with a data file of the benchmark's own, built through the settings
// board as the window builds, and every shown view painted as the screen paints it.
#pragma once

#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "chart/chart.h"
#include "data/record_store.h"
#include "platform/dialog_host.h"
#include "platform/profile_file.h"
#include "settings/map_build.h"
#include "settings/settings_board.h"
#include "settings/settings_file.h"
#include "state/map_state.h"
#include "views/map_views.h"

#ifndef VELNA_EXAMPLES
#error "VELNA_EXAMPLES names the folder of the bundled example"
#endif

// No dialog is ever shown: the files exist. A message goes to stderr.
class NoDialogs : public velna::DialogHost {
 public:
  bool ExecuteOpen(velna::FileDialogState&) override { return false; }
  bool ExecuteSave(velna::FileDialogState&) override { return false; }
  bool ExecuteColor(velna::ColorDialogState&) override { return false; }
  void ShowError(const QString& message) override {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
};

struct ExampleWindow {
  static constexpr QSize kClient{1280, 1000};

  // The example settings read into the board, with the data file named dataName, made in a
  // temporary folder by writeData, in place of the example's.
  ExampleWindow(const QString& dataName, const std::function<void(const QString&)>& writeData)
      : area(new QScrollArea), sheet(new QWidget) {
    area->setWidget(sheet);
    area->resize(kClient);
    views = std::make_unique<velna::MapViews>(sheet, area.get(), state);
    views->FillCategoryTable(categories);
    state.FitToWidth = true;
    state.Magnification = 1;
    board = new velna::SettingBoard(sheet, state, velna::SharedDialogs{host, open, save, colour});
    velna::ReadIniFile(velna::ProfileFile(QStringLiteral(VELNA_EXAMPLES "/Velna.ini")), *board,
                       state);
    dataPath = dir.filePath(dataName);
    writeData(dataPath);
    board->SetEditText(board->EditMapFile, QStringLiteral(VELNA_EXAMPLES "/japan.mdt"));
    board->SetEditText(board->EditGrdFile, dataPath);
  }

  // The map build of the board; with a progress, as the window builds (it can cancel).
  void Build(std::shared_ptr<velna::Progress> progress = nullptr) {
    velna::BuildMap(velna::MapBuildParts{*board,
                                         *views,
                                         store,
                                         categories,
                                         kClient,
                                         [this] { board->hide(); },
                                         {},
                                         nullptr,
                                         {},
                                         std::move(progress)});
  }

  void PaintAll() {
    for (velna::Chart* c : {views->Chart0, views->Chart1, views->Chart2, views->Chart3}) {
      if (c->isHidden()) continue;
      QImage& image = images[c];
      if (image.size() != c->size()) image = QImage(c->size(), QImage::Format_RGB32);
      c->render(&image);
    }
  }

  // The points of every category in the three views.
  std::size_t CategoryPoints() const {
    std::size_t n = 0;
    for (int k = 1; k <= velna::MaxCategories; ++k)
      n += categories[k].H->Count() + categories[k].W->Count() + categories[k].S->Count();
    return n;
  }

  QTemporaryDir dir;
  QString dataPath;
  NoDialogs host;
  velna::FileDialogState open, save;
  velna::ColorDialogState colour;
  velna::MapState state;
  velna::CategoryTable categories;
  velna::RecordStore store;
  std::unique_ptr<QScrollArea> area;
  QWidget* sheet;
  std::unique_ptr<velna::MapViews> views;
  velna::SettingBoard* board = nullptr;
  std::map<const velna::Chart*, QImage> images;
};
