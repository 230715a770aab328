// The main window: menus, status bar, the scrolling sheet that carries the views and the
// settings board, the shared dialogs; start-up, help, the version window and quitting. The
// subsystems do the work; the handlers here call them in the order the commands need.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "data/record_report.h"
#include "platform/dialog_host.h"
#include "state/map_state.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMimeData;
class QRadioButton;
class QScrollArea;
class QStatusBar;
class QTextBrowser;

namespace velna {

struct DisplayMenuChecks;
class FigureExport;
class MapViews;
class MrkEdPanel;
class RecordStore;
struct OccurrenceImportResult;
class SettingBoard;
class TAboutBox;
class TForm2;
struct PlotTarget;

class TForm1 : public QMainWindow {
  Q_OBJECT

  // Declared first: the shared dialogs below refer to it.
  std::unique_ptr<DialogHost> ownHost_;  // set when no host was given

 public:
  // arguments: the command line without the program name. dialogs: the shared dialogs'
  // host (tests pass a scripted one); null means real dialogs owned by this window.
  explicit TForm1(QStringList arguments, DialogHost* dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  MapState State;
  CategoryTable Categories;
  // What the last plotting pass did not plot, and why.
  RecordReport LastReport;
  // The rows of the last occurrence table read that give no record (null: none read yet).
  std::shared_ptr<const OccurrenceImportResult> LastOccurrenceImport;

  // The shared dialogs and their states, which persist between commands.
  FileDialogState OpenDialog1;
  FileDialogState SaveDialog1;
  FileDialogState OccurrenceDialog1;  // the open dialog of occurrence tables
  ColorDialogState ColorDialog1;
  SharedDialogs Dialogs;

  // Menu bar. Items whose commands belong to the views, the data and the export are here
  // with their captions; their triggered() signals are connected where those commands live.
  QMenuBar* MainMenu1 = nullptr;
  QMenu* FileMenu = nullptr;    // "ファイル(&F)"
  QMenu* EditMenu = nullptr;    // "編集(&E)"
  QMenu* DetailMenu = nullptr;  // "詳細(&F)"
  QMenu* ViewMenu = nullptr;    // "表示(&V)"
  QMenu* HelpMenu = nullptr;    // "ヘルプ(&H)"
  QAction* OpenIniFileItem = nullptr;
  QAction* SaveIniFileItem = nullptr;
  QAction* ReLoadGrd = nullptr;
  QAction* AddPlotItem = nullptr;
  QAction* ReadOccurrenceItem = nullptr;  // "出現記録の表を読み込む (CSV・TSV)..."
  QAction* SavePlotItem = nullptr;
  QAction* SaveToEMFItem = nullptr;
  QAction* SaveFigureItem = nullptr;  // PDF, SVG or PNG of the figure
  QAction* MenuQuit = nullptr;
  QAction* CopyEMFItem = nullptr;
  QAction* ClearPlotItem = nullptr;
  QAction* EdDataItem = nullptr;
  QAction* EditMarkItem = nullptr;
  QAction* ReSetItem = nullptr;
  QAction* PlotSize12 = nullptr;
  QAction* PlotSize1 = nullptr;
  QAction* PlotSize2 = nullptr;
  QAction* PlotSize5 = nullptr;
  QAction* PlotSize10 = nullptr;
  QAction* PlotSize0 = nullptr;
  QAction* NoMeshLine = nullptr;
  QAction* FirstMeshLine = nullptr;
  QAction* SecondMeshLine = nullptr;
  QAction* ThirdMeshLine = nullptr;
  QAction* PrefLines = nullptr;
  QAction* ShowAll = nullptr;
  QAction* ShowHorizon = nullptr;
  QAction* ShowVertical = nullptr;
  QAction* ShowHeightFill = nullptr;
  QAction* ShowWidthFill = nullptr;
  QAction* ShowBigMap = nullptr;
  QAction* ShowMegaMap = nullptr;
  QAction* HelpMokuji = nullptr;
  QAction* HelpVersion = nullptr;
  QActionGroup* PrecisionGroup = nullptr;  // PlotSize12 .. PlotSize0, one at a time
  QActionGroup* MeshLineGroup = nullptr;   // NoMeshLine, FirstMeshLine, SecondMeshLine

  // Status bar: 14 fixed-width panels.
  static constexpr int PanelCount = 14;
  QStatusBar* StatusBar1 = nullptr;
  std::array<QLabel*, PanelCount> StatusPanels{};
  QWidget* StatusPanelRow = nullptr;  // the panels' strip
  void SetPanelText(int index, const QString& text);
  QString PanelText(int index) const;

  // The white scrolling sheet. Sheet is the widget inside it that the charts and the
  // settings board lie on (parent the charts on it).
  QScrollArea* MappingSheet = nullptr;
  QWidget* Sheet = nullptr;
  SettingBoard* Board = nullptr;  // the control named "SettingBoard"

  // The records: the data editor's text, the only copy of them in memory.
  std::unique_ptr<RecordStore> Store;
  // The four views on the sheet with their series and pop-up menus.
  std::unique_ptr<MapViews> Views;
  TForm2* Form2 = nullptr;               // the data editor window
  MrkEdPanel* MrkEd = nullptr;           // the legend editor panel, on the horizontal map
  std::unique_ptr<FigureExport> Export;  // metafiles and clipboard copies of the views

  TAboutBox* AboutBox = nullptr;
  QTextBrowser* HelpViewer = nullptr;  // created by the first help command

  // Start-up and the shell's commands. Each may throw; the menu and button connections run
  // them through the handler wrapper.
  void FormCreate();
  void InitializeVariables();
  void MenuQuitClick();
  void HelpMokujiClick();
  void HelpVersionClick();
  // The map build (BuildMap) with the window's part: the board hidden once read, the views
  // repainted, the edit menu enabled. A cancelled build leaves the window as it was: the
  // build puts back the map state, the board and the views, the window its status bar and
  // the display menu's check marks.
  void BtnNewMapClick();

  // Data files and the data editor.
  void ReadGrdFile(QObject* sender);  // appends only for AddPlotItem
  void SavePlotItemClick();
  void ReadOccurrenceItemClick();  // an occurrence table, through its confirmation dialog
  void ClearPlotItemClick();
  void EditDataItemClick();
  void EditMarkItemClick();  // opens the legend editor
  void WMDropFiles(const QString& path);
  // One plotting pass over the whole store with the current layout, then the views repainted.
  void PlotOnMap();
  // After every plotting pass: the count in the status bar, the lines in the data editor.
  void ShowRecordReport(const RecordReport& report);

  // Display options: each sets its board control, then builds the map.
  void PlotSize12Click();
  void PlotSize1Click();
  void PlotSize2Click();
  void PlotSize5Click();
  void PlotSize10Click();
  void PlotSize0Click();
  void NoMeshLineClick();
  void FirstMeshLineClick();
  void SecondMeshLineClick();
  void ThirdMeshLineClick();
  void PrefLinesClick();
  void ShowAllClick();
  void ShowHorizonClick();
  void ShowVerticalClick();

  // Zoom: only the layout again.
  void ShowHeightFillClick();
  void ShowWidthFillClick();
  void ShowBigMapClick();
  void ShowMegaMapClick();

  // The main window's client area the views are sized from: the window less its menu bar
  // (the status bar strip included).
  QSize ClientSize() const;
  void ReSetItemClick();
  void OpenIniFileItemClick();
  void SaveIniFileItemClick();

  // Sizes the sheet so the scroll area reaches every shown child (the board, later the
  // charts); the views' layout takes this over once it exists.
  void UpdateSheetExtent();

  // The first local file dropped on the window, its path whole. Unset: drops are ignored.
  std::function<void(const QString& path)> OnFileDropped;
  // What a drop on the window does with its data: the first local file to OnFileDropped.
  void DropFiles(const QMimeData& data);

  // Where the manual is looked for: beside the executable, in the installed share folder,
  // then in the source tree. The first folder holding index.html wins.
  static QStringList ManualFolders();
  static QString FindManual(const QStringList& folders);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildStatusBar();
  // The panels at their widths for a strip width pixels wide (see BuildStatusBar).
  void LayOutStatusPanels(int width);
  void BuildSheet();
  void ConnectHandlers();
  void ConnectDataCommands();
  void ConnectDisplayOptions();
  void ConnectExport();
  void ChoosePrecision(QAction* item);
  void ChooseGridLines(QAction* item);
  void ShowViews(bool horizonMap, bool profileMap);
  PlotTarget CurrentPlotTarget();
  void RepaintViews();
  // The build of every command that builds: choose (may be empty) sets the board's choices
  // first; a cancel puts those back as well.
  void NewMap(const std::function<void()>& choose);
  // What a cancelled build puts back of the window's own.
  struct ShellLook;
  ShellLook TakeShellLook() const;
  void PutBack(const ShellLook& look);

  QStringList arguments_;
  // The display menu's check marks as the last build set them (a checkable item has already
  // toggled its own mark when its command starts).
  std::shared_ptr<DisplayMenuChecks> menuChecks_;
};

}  // namespace velna
