#include "data/data_commands.h"

#include <cstring>
#include <optional>

#include "data/occurrence_dialog.h"
#include "platform/dialog_host.h"

#include "data/data_file.h"
#include "data/record_store.h"
#include "platform/guard.h"
#include "platform/progress.h"

namespace velna {

namespace {

// New lines into the store and the store plotted, as one command that can be cancelled: a
// cancel of either part leaves the store as it was (the lines before wait aside while the new
// ones replace them, or the count of them for an append) and the series too (PlotOnMap).
void KeepingTheStoreOnCancel(RecordStore& store, bool replace, bool cancellable,
                             const std::function<void()>& work) {
  // Edits still in the editor are part of what a cancel puts back: taken back first, they are
  // neither lost by the swap nor miscounted by the append.
  if (cancellable) store.TakeBackEdits();
  RecordStore before;
  const qsizetype count = store.Count();
  if (cancellable && replace) store.SwapLines(before);
  try {
    work();
  } catch (const WorkCancelled&) {
    if (replace)
      store.SwapLines(before);
    else
      store.TruncateLines(count);
    throw;
  }
}

// A file read into the store and the store plotted (the load puts the store back itself when
// it is cancelled).
void LoadAndPlot(RecordStore& store, const PlotTarget& target, const QString& path, bool replace,
                 const std::function<void(const QString&)>& setDataFileField) {
  Progress* progress = target.Views.WorkProgress.get();
  KeepingTheStoreOnCancel(store, replace, progress != nullptr, [&] {
    LoadDataFile(store, path, replace, setDataFileField, progress);
    PlotOnMap(store, target.State, target.Categories, target.Views);
  });
}

}  // namespace

void ReadGrdFile(RecordStore& store, PlotTarget target, bool append, const QString& chosenFile,
                 const std::function<void(const QString&)>& setDataFileField) {
  if (chosenFile.isEmpty()) {
    PlotOnMap(store, target.State, target.Categories, target.Views);
    return;
  }
  LoadAndPlot(store, target, chosenFile, !append, setDataFileField);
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
  LoadAndPlot(store, target, path, false, {});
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
    dialog.emplace(ReadTableLayout(chosenFile), parent, &host);
  }
  if (!host.ExecuteModal(*dialog)) return result;
  const OccurrenceScan* scan = dialog->Scan();
  if (!scan) return result;  // the dialog accepts only a reading that worked
  OccurrenceData data = BuildOccurrenceData(*scan, dialog->Chosen());
  // Everything is read: only now the store changes. The plotting's progress starts here, not
  // when the command began: the dialog was up in between.
  target.Views.WorkProgress = host.StartProgress(OccurrenceProgressTitle());
  const bool replace = !dialog->AppendChosen();
  KeepingTheStoreOnCancel(store, replace, target.Views.WorkProgress != nullptr, [&] {
    StoreOccurrenceData(store, data, replace);
    PlotOnMap(store, target.State, target.Categories, target.Views);
  });
  result.Imported = true;
  result.Path = chosenFile;
  result.Records = data.RecordCount;
  result.Skipped = std::move(data.Skipped);
  result.Categories = std::move(data.Categories);
  return result;
}

}  // namespace velna
