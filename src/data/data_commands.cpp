#include "data/data_commands.h"

#include <cstring>
#include <optional>

#include "data/occurrence_dialog.h"
#include "platform/dialog_host.h"

#include "data/data_file.h"
#include "data/record_store.h"
#include "platform/guard.h"

namespace velna {

void ReadGrdFile(RecordStore& store, PlotTarget target, bool append, const QString& chosenFile,
                 const std::function<void(const QString&)>& setDataFileField) {
  if (!chosenFile.isEmpty()) LoadDataFile(store, chosenFile, !append, setDataFileField);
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
  LoadDataFile(store, path, false);
  PlotOnMap(store, target.State, target.Categories, target.Views);
}

void StoreOccurrenceData(RecordStore& store, const OccurrenceData& data, bool replace) {
  if (replace) store.Clear();
  RecordStore::AppendBatch batch(store);
  batch.Reserve(data.Text.size());
  const char* p = data.Text.constData();
  const char* const end = p + data.Text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    if (!lf) lf = end;
    batch.Append(QByteArrayView(p, lf - p));
    p = lf + 1;
  }
}

OccurrenceImportResult ReadOccurrenceTable(RecordStore& store, PlotTarget target, DialogHost& host,
                                           const QString& chosenFile, QWidget* parent) {
  OccurrenceImportResult result;
  if (chosenFile.isEmpty()) return result;
  std::optional<OccurrenceDialog> dialog;
  {
    BusyCursorScope busy;
    dialog.emplace(ReadTableLayout(chosenFile), parent);
  }
  if (!host.ExecuteModal(*dialog)) return result;
  const OccurrenceScan* scan = dialog->Scan();
  if (!scan) return result;  // the dialog accepts only a reading that worked
  OccurrenceData data = BuildOccurrenceData(*scan, dialog->Chosen());
  // Everything is read: only now the store changes.
  StoreOccurrenceData(store, data, !dialog->AppendChosen());
  PlotOnMap(store, target.State, target.Categories, target.Views);
  result.Imported = true;
  result.Path = chosenFile;
  result.Records = data.RecordCount;
  result.Skipped = std::move(data.Skipped);
  result.Categories = std::move(data.Categories);
  return result;
}

}  // namespace velna
