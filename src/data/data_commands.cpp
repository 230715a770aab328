#include "data/data_commands.h"

#include "data/data_file.h"
#include "data/record_store.h"
#include "platform/guard.h"

namespace velna {

void ReadGrdFile(RecordStore& store, PlotTarget target, bool append, const QString& chosenFile,
                 const std::function<void(const QString&)>& setDataFileField) {
  if (!chosenFile.isEmpty())
    LoadDataFile(store, chosenFile, !append, setDataFileField, target.Views.WorkProgress.get());
  PlotOnMap(store, target.State, target.Categories, target.Views);
}

void ClearPlotItemClick(RecordStore& store, MapState& state, const CategoryTable& categories) {
  store.Clear();
  ClearDotMaps(state, categories);
}

void WMDropFiles(RecordStore& store, PlotTarget target, const QStringList& droppedPaths) {
  if (!droppedPaths.isEmpty()) WMDropFiles(store, target, droppedPaths.first());
}

void WMDropFiles(RecordStore& store, PlotTarget target, const QString& droppedPath) {
  if (droppedPath.isEmpty()) return;
  const QString path = droppedPath.left(1023);
  target.State.DataFileName = path;
  BusyCursorScope busy;
  LoadDataFile(store, path, false, {}, target.Views.WorkProgress.get());
  PlotOnMap(store, target.State, target.Categories, target.Views);
}

}  // namespace velna
