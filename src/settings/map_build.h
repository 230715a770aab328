// The map build: the board into the map state, then from scratch the layout, the grid-square
// lines, the base map and the records. The main window's new-map command and the command
// line run this same sequence; neither face holds a step of it.
//
// Where the values come from: the settings board, also without a window. The command line
// reads its settings file into a board that is never shown (ReadIniFile fills it, with the
// same change handling and conversion errors as the window), and hands that board here. One
// source of values then serves both faces: no second reader of the settings file and no
// second copy of the board's rules (which precision button wins, when the code fields replace
// the degrees, the title of the layout, the views' check boxes) to keep in step. A board is a
// plain widget; the views are widgets too, so the command line has a QApplication anyway.
#pragma once

#include <QSize>
#include <functional>
#include <memory>

#include "state/map_state.h"

namespace velna {

class MapViews;
class Progress;
class RecordStore;
struct RecordReport;
class SettingBoard;

// What the build works on. The board carries the map state and the shared dialogs; the
// store is the records' only copy; the categories hold the point series of the views.
struct MapBuildParts {
  SettingBoard& Board;
  MapViews& Views;
  RecordStore& Store;
  const CategoryTable& Categories;
  // The window's client area the views are laid out for (status bar strip included).
  QSize ClientSize;
  // Called once the board has been taken into the map state, before anything is laid out:
  // the window hides its board here, so the layout sizes the sheet without it. May be empty.
  std::function<void()> BoardTaken;
  // Called at the end of the plotting pass so the corner legend redraws at once. May be empty.
  std::function<void()> RedrawLegend;
  // Called with the plotting pass's record report (may be empty).
  std::function<void(const RecordReport&)> Reported = nullptr;
  // Called when a step after BoardTaken fails before the records are reached (the base-map
  // dialog, the layout, the grid lines, the base map), before the error goes on: the window
  // shows its board again, so a range or base-map message does not leave it blank. May be
  // empty.
  std::function<void()> LayoutFailed = {};
  // Hears how far the reading of the base map and the reading and plotting of the records
  // got, and may cancel the build (null: nothing to cancel, and nothing is held aside).
  std::shared_ptr<Progress> WorkProgress = nullptr;
};

// Takes the board into the map state (GetDataFromScr; a field that cannot be read stops the
// build there with its conversion error). A base-map file that does not exist is asked for in
// its folder through the open dialog (filter index 2); a file picked becomes the board's and
// the state's, a cancel goes on with the missing name, whose reading then fails. Then the
// layout for the client size and the board's title, the grid-square lines, the base map with
// the board's views and boundaries, the category series emptied, and, when the data file of
// the state exists, the store replaced by it and plotted, all under the busy cursor. Every step may
// throw; the steps before the failure keep their results. An empty base-map field (no file
// named, or the dialog cancelled) stops the build before the base map with
// "地形図ファイルが指定されていません".
//
// With a WorkProgress the build can be cancelled (WorkCancelled, while the base map or the
// records are read or plotted), and a cancel leaves everything as the build found it: the
// map state whole (range, precision, grid lines, file names, the ratio of the layout, the
// category count and legend names), the board's file fields, the board shown where it was,
// the views' layout, axes and grid-square lines, the map lines, the category series and the
// store's lines. The window then looks as before the build; the hooks have run (the window
// puts back what they changed of its own). What the build changes is swapped aside while it
// runs, not copied; without a progress nothing is held. A failure other than a cancel keeps
// what the steps before it gave, as above (a base map that stops half-way keeps its lines
// read so far).
void BuildMap(const MapBuildParts& parts);

}  // namespace velna
