#include "settings/map_build.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <stdexcept>

#include "data/data_file.h"
#include "data/plotting.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "settings/settings_board.h"
#include "views/map_views.h"

namespace velna {

void BuildMap(const MapBuildParts& parts) {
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
  views.DrawMapLines(board.EditMapFile->text(), board.HorizonMap->isChecked(),
                     board.ProfileMap->isChecked(), board.Prefecture->isChecked(), state);
  viewsDrawn = true;
  ClearDotMaps(state, parts.Categories);
  if (!state.DataFileName.isEmpty() && QFileInfo(state.DataFileName).isFile()) {
    LoadDataFile(parts.Store, state.DataFileName, true,
                 [&board](const QString& name) { board.SetEditText(board.EditGrdFile, name); });
    PlotViews plotViews;
    plotViews.HorizonMap = board.HorizonMap->isChecked();
    plotViews.ProfileMap = board.ProfileMap->isChecked();
    plotViews.RedrawLegend = parts.RedrawLegend;
    plotViews.Reported = parts.Reported;
    PlotOnMap(parts.Store, state, parts.Categories, plotViews);
  }
}

}  // namespace velna
