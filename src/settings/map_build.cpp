#include "settings/map_build.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPoint>
#include <QSignalBlocker>
#include <optional>
#include <stdexcept>
#include <utility>

#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "settings/settings_board.h"
#include "views/map_views.h"
#include "views/views_keeper.h"

namespace velna {

namespace {

// What a cancelled build puts back, held only while a build that can be cancelled runs: the
// map state and the board's file fields as the build found them, the board shown where it
// was, the views (layout, grid-square lines, axes, map lines), and from KeepRecords on the
// category series and the store's lines. Large things are swapped aside, never copied; the
// map state and the layout are small values.
class BuildKeeper {
 public:
  explicit BuildKeeper(const MapBuildParts& parts)
      : parts_(parts),
        state_(parts.Board.State),
        mapField_(parts.Board.EditMapFile->text()),
        dataField_(parts.Board.EditGrdFile->text()),
        boardHidden_(parts.Board.isHidden()),
        boardPos_(parts.Board.pos()),
        views_(parts.Views) {}

  // Before the base map is read into its series.
  void KeepMapLines() { views_.KeepMapLines(); }
  // Before the series are emptied, and before the store is replaced when it is.
  void KeepRecords(bool replacingStore) {
    series_.emplace(parts_.Board.State, parts_.Categories);
    if (!replacingStore) return;
    parts_.Store.SwapLines(lines_);
    linesKept_ = true;
  }

  void Restore() {
    if (series_) series_->Restore();
    if (linesKept_) parts_.Store.SwapLines(lines_);
    SettingBoard& board = parts_.Board;
    // The fields as they stood, without their change handling: the map state comes back
    // whole below.
    for (auto [edit, text] :
         {std::pair{board.EditMapFile, &mapField_}, std::pair{board.EditGrdFile, &dataField_}}) {
      if (edit->text() == *text) continue;
      const QSignalBlocker blocker(edit);
      edit->setText(*text);
    }
    board.move(boardPos_);
    if (board.isHidden() != boardHidden_) board.setVisible(!boardHidden_);
    // After the board: showing it lays the sheet out again, the views put back its extent.
    views_.Restore();
    board.State = state_;
  }

 private:
  const MapBuildParts& parts_;
  const MapState state_;
  const QString mapField_;
  const QString dataField_;
  const bool boardHidden_;
  const QPoint boardPos_;
  ViewsKeeper views_;
  std::optional<CategorySeriesKeeper> series_;
  RecordStore lines_;
  bool linesKept_ = false;
};

void RunBuild(const MapBuildParts& parts, BuildKeeper* keeper) {
  SettingBoard& board = parts.Board;
  MapState& state = board.State;
  board.GetDataFromScr();
  if (parts.BoardTaken) parts.BoardTaken();
  // Until the base map is drawn, a failure leaves no map to look at: the window is told.
  bool viewsDrawn = false;
  const ScopeExit layoutFailed([&parts, &viewsDrawn] {
    if (!viewsDrawn && parts.LayoutFailed) parts.LayoutFailed();
  });
  if (!QFileInfo(state.MapFileName).isFile()) {
    FileDialogState& open = board.Dialogs.OpenDialog1;
    open.InitialDir = ExtractFileDir(state.MapFileName);
    open.FilterIndex = 2;
    if (board.Dialogs.Host.ExecuteOpen(open)) {
      state.MapFileName = open.FileName;
      board.SetEditText(board.EditMapFile, open.FileName);
    }
  }
  // The busy cursor from here, not over the dialog; restored however the build ends.
  BusyCursorScope busy;
  // Each step reads what the one before it set: the grid lines need the axes of the layout,
  // the base map the grid's axes, the records the emptied series.
  MapViews& views = parts.Views;
  views.ReplaceMaps(state, parts.ClientSize, board.EditTitle->text());
  views.SetGridType(state);
  // No file named (none on the board, or the dialog cancelled): say so, not " を開けません".
  if (board.EditMapFile->text().isEmpty()) {
    throw std::runtime_error(QStringLiteral("地形図ファイルが指定されていません").toStdString());
  }
  // The lines of the last build wait aside for a cancel (reading empties the series first in
  // any case, so a read error keeps the lines read so far, as without a keeper).
  if (keeper) keeper->KeepMapLines();
  views.DrawMapLines(board.EditMapFile->text(), board.HorizonMap->isChecked(),
                     board.ProfileMap->isChecked(), board.Prefecture->isChecked(), state,
                     parts.WorkProgress.get());
  viewsDrawn = true;
  // Without a data file the store stays as it is.
  const bool readRecords = !state.DataFileName.isEmpty() && QFileInfo(state.DataFileName).isFile();
  // The points and lines of the last build wait aside until the new ones are in. Unsaved
  // edits in the data editor go, as with every replacing load.
  if (keeper) keeper->KeepRecords(readRecords);
  ClearDotMaps(state, parts.Categories);
  if (!readRecords) return;
  LoadDataFile(
      parts.Store, state.DataFileName, true,
      [&board](const QString& name) { board.SetEditText(board.EditGrdFile, name); },
      parts.WorkProgress.get());
  PlotViews plotViews;
  plotViews.HorizonMap = board.HorizonMap->isChecked();
  plotViews.ProfileMap = board.ProfileMap->isChecked();
  plotViews.RedrawLegend = parts.RedrawLegend;
  plotViews.Reported = parts.Reported;
  plotViews.WorkProgress = parts.WorkProgress;
  PlotOnMap(parts.Store, state, parts.Categories, plotViews);
}

}  // namespace

void BuildMap(const MapBuildParts& parts) {
  // The command line's build cannot be cancelled and holds nothing aside.
  if (!parts.WorkProgress) {
    RunBuild(parts, nullptr);
    return;
  }
  BuildKeeper keeper(parts);
  try {
    RunBuild(parts, &keeper);
  } catch (const WorkCancelled&) {
    keeper.Restore();
    throw;
  }
}

}  // namespace velna
