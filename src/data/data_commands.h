// The main window's commands on whole data files, without their dialogs: the main window
// shows the dialog and hands over the chosen file (empty when cancelled), then repaints.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "state/map_state.h"
#include "data/plotting.h"

namespace velna {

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
// then, chosen or cancelled, the whole store is plotted. The caller then repaints every view,
// as after every other command that plots.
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

}  // namespace velna
