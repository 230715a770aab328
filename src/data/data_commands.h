// The main window's commands on whole data files, without their dialogs: the main window
// shows the dialog and hands over the chosen file (empty when cancelled), then repaints.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "data/plotting.h"
#include "importers/occurrence_table.h"
#include "state/map_state.h"

class QWidget;

namespace velna {

class DialogHost;
class RecordStore;

// Everything a plotting pass needs besides the store.
struct PlotTarget {
  MapState& State;
  const CategoryTable& Categories;
  PlotViews Views;
};

// ReadGrdFile after the open dialog (initial folder: the folder of DataFileName; filter
// index 3): append is true only for the menu item AddPlotItem, every other sender replaces.
// A chosen file is loaded (LoadDataFile; a read error propagates and nothing is plotted);
// then, chosen or cancelled, the whole store is plotted. With a progress in the views, a
// cancel of the reading or of the plotting after it leaves the store and the series as they
// were (the board's field, once the file was read, keeps its new name). The caller then repaints
// every view, as after every other command that plots.
void ReadGrdFile(RecordStore& store, PlotTarget target, bool append, const QString& chosenFile,
                 const std::function<void(const QString&)>& setDataFileField);

// ClearPlotItemClick: empties the store and the category series; nothing is plotted.
void ClearPlotItemClick(RecordStore& store, MapState& state, const CategoryTable& categories);

// WMDropFiles: the first dropped path (at most 1023 characters) becomes DataFileName and is
// appended to the store under the busy cursor (the board's field is left alone), then the
// store is plotted. A file that cannot be read throws, after which nothing is plotted; the
// cursor is restored either way. No paths: nothing happens.
void WMDropFiles(RecordStore& store, PlotTarget target, const QStringList& droppedPaths);
// The same for the one path the main window took from the drop (TForm1::OnFileDropped).
void WMDropFiles(RecordStore& store, PlotTarget target, const QString& droppedPath);

// The rows of the last occurrence table read that give no record, for the record report.
struct OccurrenceImportResult {
  bool Imported = false;  // false: cancelled
  QString Path;
  qint64 Records = 0;
  std::vector<RowProblem> Skipped;
  std::vector<CategoryValue> Categories;  // what the Skipped entries' details point into
};

// "出現記録の表を読み込む (CSV・TSV)..." after its open dialog (chosenFile empty: cancelled,
// nothing happens): reads the table's start, shows the confirmation (OccurrenceDialog,
// through host, a child of parent); when it is accepted, the data lines for the chosen
// categories replace the store's lines or follow them, as the dialog says, and the whole
// store is plotted. A table that cannot be read throws before the store is touched; a
// cancelled dialog changes nothing. The board's data-file field is left alone: the table is
// not a data file the map build could read again. The readings of the table and the plotting
// after them show their progress through host (target's own WorkProgress is replaced by one
// started when the plotting starts); a cancel of any of them throws WorkCancelled with the
// store, the category series, CategoryCount and LegendNames as they were before the command
// (a cancelled reading while the dialog is up only puts the dialog back to its last reading).
OccurrenceImportResult ReadOccurrenceTable(RecordStore& store, PlotTarget target, DialogHost& host,
                                           const QString& chosenFile, QWidget* parent = nullptr);

// Puts the data lines into the store: replace clears it first.
void StoreOccurrenceData(RecordStore& store, const OccurrenceData& data, bool replace);

}  // namespace velna
