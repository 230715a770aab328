#include "app/main_window.h"

#include <algorithm>

#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>

#include "app/about_box.h"
#include "chart/chart.h"
#include "chart/series.h"
#include "data/data_commands.h"
#include "data/data_editor.h"
#include "data/data_file.h"
#include "data/legend_editor.h"
#include "data/plotting.h"
#include "data/record_report_list.h"
#include "data/record_store.h"
#include "export/figure_export.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "settings/display_options.h"
#include "settings/map_build.h"
#include "settings/settings_board.h"
#include "settings/settings_file.h"
#include "views/map_views.h"

namespace velna {

namespace {

struct PanelDesign {
  int Width;
  Qt::Alignment Align;
  const char16_t* Text;
};

// The menu items of the display options and their handlers, index-aligned with
// PrecisionChoices and GridLineChoices: the item at index i stands for the choice at index i.
struct MenuChoice {
  QAction* TForm1::*Item;
  void (TForm1::*Handler)();
};
constexpr std::array<MenuChoice, PrecisionChoices.size()> kPrecisionItems{{
    {&TForm1::PlotSize12, &TForm1::PlotSize12Click},
    {&TForm1::PlotSize1, &TForm1::PlotSize1Click},
    {&TForm1::PlotSize2, &TForm1::PlotSize2Click},
    {&TForm1::PlotSize5, &TForm1::PlotSize5Click},
    {&TForm1::PlotSize10, &TForm1::PlotSize10Click},
    {&TForm1::PlotSize0, &TForm1::PlotSize0Click},
}};
constexpr std::array<MenuChoice, GridLineChoices.size()> kGridLineItems{{
    {&TForm1::NoMeshLine, &TForm1::NoMeshLineClick},
    {&TForm1::FirstMeshLine, &TForm1::FirstMeshLineClick},
    {&TForm1::SecondMeshLine, &TForm1::SecondMeshLineClick},
    {&TForm1::ThirdMeshLine, &TForm1::ThirdMeshLineClick},
}};

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const PanelDesign kPanels[TForm1::PanelCount] = {
    {220, kCentre, u"Noname"}, {50, kCentre, u"点精度"}, {40, kCentre, u""},
    {40, kCentre, u"区画"},    {40, kCentre, u""},       {40, kCentre, u"緯度"},
    {66, kLeft, u""},          {40, kCentre, u"経度"},   {74, kLeft, u""},
    {40, kCentre, u"標高"},    {50, kRight, u""},        {50, kCentre, u"コード"},
    {80, kLeft, u""},          {80, kLeft, u""},
};

}  // namespace

TForm1::TForm1(QStringList arguments, DialogHost* dialogs, QWidget* parent)
    : QMainWindow(parent),
      ownHost_(dialogs ? nullptr
                       : std::make_unique<QtDialogHost>(this, QStringLiteral("Velna for Windows"))),
      Dialogs{dialogs ? *dialogs : *ownHost_, OpenDialog1, SaveDialog1, ColorDialog1},
      arguments_(std::move(arguments)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral(" Velna for Windows"));
  resize(800, 649);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(192, 220, 192));
  setPalette(p);
  // The system font at 16 pixels, in the pop-up menus and dialogs too.
  setAttribute(Qt::WA_WindowPropagation);
  QFont f = font();
  f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
  f.setPixelSize(16);
  setFont(f);

  OpenDialog1.Filter = OpenDialogFilters();
  SaveDialog1.Filter = SaveDialogFilters();
  SaveDialog1.Title = QStringLiteral("地図基本ファイル");
  SaveDialog1.DefaultExt = QStringLiteral("ini");

  Store = std::make_unique<RecordStore>();
  BuildMenus();
  BuildStatusBar();
  BuildSheet();
  ConnectHandlers();

  // The windows of the run, in their order: this one (its creation below), the data
  // editor, the version window.
  Form2 = new TForm2(*Store, Dialogs.Host, this);
  Form2->hide();
  AboutBox = new TAboutBox(this);
  AboutBox->hide();
  Export = std::make_unique<FigureExport>(State, *Views);
  Export->ProgressHost = &Dialogs.Host;  // long exports show their progress and can be cancelled
  ConnectDataCommands();
  ConnectDisplayOptions();
  ConnectExport();
  // Pop-up menus are windows of their own and take the application's font, not this
  // window's: they are given the window's 16-pixel font here, the charts' menus too.
  for (QMenu* menu : findChildren<QMenu*>()) menu->setFont(font());

  // A failed step of the start (an unreadable latitude in the settings file) is shown and
  // skips the rest; the program runs all the same.
  RunGuarded(Dialogs.Host, [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

// ---- make-up ----

void TForm1::BuildMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  auto item = [](QMenu* menu, QAction*& action, const char* name, const QString& caption) {
    action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
  };
  auto menu = [this](QMenu*& m, const char* name, const QString& caption) {
    m = MainMenu1->addMenu(caption);
    m->setObjectName(QLatin1String(name));
  };

  menu(FileMenu, "FileMenu", QStringLiteral("ファイル(&F)"));
  item(FileMenu, OpenIniFileItem, "OpenIniFileItem", QStringLiteral("設定ファイルを読込"));
  item(FileMenu, SaveIniFileItem, "SaveIniFileItem", QStringLiteral("設定ファイルを保存"));
  FileMenu->addSeparator();
  item(FileMenu, ReLoadGrd, "ReLoadGrd", QStringLiteral("分布データを新規読込"));
  item(FileMenu, AddPlotItem, "AddPlotItem", QStringLiteral("分布データを追加読込"));
  item(FileMenu, ReadOccurrenceItem, "ReadOccurrenceItem",
       QStringLiteral("出現記録の表を読み込む (CSV・TSV)..."));
  item(FileMenu, SavePlotItem, "SavePlotItem", QStringLiteral("分布データを保存"));
  FileMenu->addSeparator();
  item(FileMenu, SaveToEMFItem, "SaveToEMFItem", QStringLiteral("図をEMF形式で保存"));
  item(FileMenu, SaveFigureItem, "SaveFigureItem", QStringLiteral("図をPDF・SVG・PNG形式で保存"));
  FileMenu->addSeparator();
  item(FileMenu, MenuQuit, "MenuQuit", QStringLiteral("終  了"));

  menu(EditMenu, "EditMenu", QStringLiteral("編集(&E)"));
  item(EditMenu, CopyEMFItem, "CopyEMFItem", QStringLiteral("図をクリップボードへ"));
  EditMenu->addSeparator();
  item(EditMenu, ClearPlotItem, "ClearPlotItem", QStringLiteral("分布データをクリア"));
  item(EditMenu, EdDataItem, "EdDataItem", QStringLiteral("分布データを編集"));
  EditMenu->addSeparator();
  item(EditMenu, EditMarkItem, "EditMarkItem", QStringLiteral("分布図の凡例を編集"));
  EditMenu->addSeparator();
  item(EditMenu, ReSetItem, "ReSetItem", QStringLiteral("描画設定の表示・編集"));

  menu(DetailMenu, "DetailMenu", QStringLiteral("詳細(&F)"));
  item(DetailMenu, PlotSize12, "PlotSize12", QStringLiteral("1/2メッシュ表示"));
  item(DetailMenu, PlotSize1, "PlotSize1", QStringLiteral("基準メッシュ表示"));
  item(DetailMenu, PlotSize2, "PlotSize2", QStringLiteral("２倍メッシュ表示"));
  item(DetailMenu, PlotSize5, "PlotSize5", QStringLiteral("５倍メッシュ表示"));
  item(DetailMenu, PlotSize10, "PlotSize10", QStringLiteral("２次メッシュ表示"));
  item(DetailMenu, PlotSize0, "PlotSize0", QStringLiteral("経緯度による表示"));
  DetailMenu->addSeparator();
  item(DetailMenu, NoMeshLine, "NoMeshLine", QStringLiteral("区画線の表示無し"));
  item(DetailMenu, FirstMeshLine, "FirstMeshLine", QStringLiteral("１次区画線を表示"));
  item(DetailMenu, SecondMeshLine, "SecondMeshLine", QStringLiteral("２次区画線を表示"));
  item(DetailMenu, ThirdMeshLine, "ThirdMeshLine", QStringLiteral("３次区画線を表示"));
  DetailMenu->addSeparator();
  item(DetailMenu, PrefLines, "PrefLines", QStringLiteral("行政界を表示する"));

  // Precision items: one at a time. Grid-line items: at most one of the three radio items
  // (the build may leave none); the third-order item is a plain check item.
  PrecisionGroup = new QActionGroup(this);
  PrecisionGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  for (const MenuChoice& c : kPrecisionItems) {
    (this->*c.Item)->setCheckable(true);
    PrecisionGroup->addAction(this->*c.Item);
  }
  MeshLineGroup = new QActionGroup(this);
  MeshLineGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const MenuChoice& c : kGridLineItems) {
    (this->*c.Item)->setCheckable(true);
    if (c.Item != &TForm1::ThirdMeshLine) MeshLineGroup->addAction(this->*c.Item);
  }
  PrefLines->setCheckable(true);
  PlotSize10->setChecked(true);
  FirstMeshLine->setChecked(true);
  PrefLines->setChecked(true);

  menu(ViewMenu, "ViewMenu", QStringLiteral("表示(&V)"));
  item(ViewMenu, ShowAll, "ShowAll", QStringLiteral("三面分布図を表示"));
  item(ViewMenu, ShowHorizon, "ShowHorizon", QStringLiteral("水平分布図を表示"));
  item(ViewMenu, ShowVertical, "ShowVertical", QStringLiteral("垂直分布図を表示"));
  ViewMenu->addSeparator();
  item(ViewMenu, ShowHeightFill, "ShowHeightFill", QStringLiteral("画面の高さに収める"));
  item(ViewMenu, ShowWidthFill, "ShowWidthFill", QStringLiteral("画面の横幅に収める"));
  item(ViewMenu, ShowBigMap, "ShowBigMap", QStringLiteral("画面の２倍大にする"));
  item(ViewMenu, ShowMegaMap, "ShowMegaMap", QStringLiteral("画面の４倍大にする"));

  menu(HelpMenu, "HelpMenu", QStringLiteral("ヘルプ(&H)"));
  item(HelpMenu, HelpMokuji, "HelpMokuji", QStringLiteral("使用説明書"));
  item(HelpMenu, HelpVersion, "HelpVersion", QStringLiteral("バージョン情報"));
}

void TForm1::BuildStatusBar() {
  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(19);
  StatusBar1->setSizeGripEnabled(false);
  // The bar is 19 pixels high, of which the status bar keeps 3 above its widgets: the
  // panels are 16 pixels high and use a smaller face than the window.
  QFont small = StatusBar1->font();
  small.setPixelSize(12);
  StatusBar1->setFont(small);
  // The panels lie side by side at their own widths; a narrow window first takes room from
  // the last panel (never written) and then from the file name, so the read-out up to the
  // grid-square code stays whole. Beyond that, panels past the edge are cut off rather than
  // squeezed over each other.
  StatusPanelRow = new QWidget(StatusBar1);
  StatusPanelRow->setObjectName(QStringLiteral("StatusPanels"));
  StatusPanelRow->setMinimumWidth(0);
  for (int i = 0; i < PanelCount; ++i) {
    auto* label = new QLabel(QString::fromUtf16(kPanels[i].Text), StatusPanelRow);
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    label->setAlignment(kPanels[i].Align);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    StatusPanels[i] = label;
  }
  LayOutStatusPanels(StatusPanelRow->width());
  StatusPanelRow->installEventFilter(this);
  StatusBar1->addWidget(StatusPanelRow, 1);
  StatusBar1->setContentsMargins(0, 0, 0, 0);
  StatusBar1->layout()->setContentsMargins(0, 0, 0, 0);
}

void TForm1::BuildSheet() {
  MappingSheet = new QScrollArea(this);
  MappingSheet->setObjectName(QStringLiteral("MappingSheet"));
  MappingSheet->setFrameShape(QFrame::NoFrame);
  MappingSheet->setWidgetResizable(false);
  MappingSheet->setBackgroundRole(QPalette::Base);
  QPalette white = MappingSheet->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Window, Qt::white);
  MappingSheet->setPalette(white);
  MappingSheet->horizontalScrollBar()->setSingleStep(12);
  MappingSheet->verticalScrollBar()->setSingleStep(12);

  Sheet = new QWidget;
  Sheet->setObjectName(QStringLiteral("MappingSheetArea"));
  Sheet->setAutoFillBackground(true);
  Sheet->setPalette(white);
  MappingSheet->setWidget(Sheet);
  setCentralWidget(MappingSheet);

  // The views first, so the board lies in front of them.
  Views = std::make_unique<MapViews>(Sheet, MappingSheet, State);
  Views->SetStatusText = [this](int panel, const QString& text) { SetPanelText(panel, text); };
  MrkEd = new MrkEdPanel(State, Dialogs.Host, ColorDialog1, Views->Chart1);
  Board = new SettingBoard(Sheet, State, Dialogs);
  Board->move(100, 80);
  Board->installEventFilter(this);
  Board->SetStatusText = [this](int panel, const QString& text) { SetPanelText(panel, text); };
  menuChecks_ = std::make_shared<DisplayMenuChecks>();
  for (std::size_t i = 0; i < kPrecisionItems.size(); ++i)
    menuChecks_->Precision[i] = (this->*kPrecisionItems[i].Item)->isChecked();
  for (std::size_t i = 0; i < kGridLineItems.size(); ++i)
    menuChecks_->GridLines[i] = (this->*kGridLineItems[i].Item)->isChecked();
  menuChecks_->PrefLines = PrefLines->isChecked();
  Board->SetMenuChecks = [this](const DisplayMenuChecks& c) {
    *menuChecks_ = c;
    for (std::size_t i = 0; i < kPrecisionItems.size(); ++i)
      (this->*kPrecisionItems[i].Item)->setChecked(c.Precision[i]);
    for (std::size_t i = 0; i < kGridLineItems.size(); ++i)
      (this->*kGridLineItems[i].Item)->setChecked(c.GridLines[i]);
    PrefLines->setChecked(c.PrefLines);
  };
  UpdateSheetExtent();
}

void TForm1::ConnectHandlers() {
  DialogHost& host = Dialogs.Host;
  auto on = [this, &host](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this,
            Guarded(host, [this, handler] { (this->*handler)(); }));
  };
  on(OpenIniFileItem, &TForm1::OpenIniFileItemClick);
  on(SaveIniFileItem, &TForm1::SaveIniFileItemClick);
  on(MenuQuit, &TForm1::MenuQuitClick);
  on(ReSetItem, &TForm1::ReSetItemClick);
  on(HelpMokuji, &TForm1::HelpMokujiClick);
  on(HelpVersion, &TForm1::HelpVersionClick);
  connect(Board->NewMapBtn, &QPushButton::clicked, this,
          Guarded(host, [this] { BtnNewMapClick(); }));
  connect(Board->Button1, &QPushButton::clicked, this, Guarded(host, [this] { MenuQuitClick(); }));
}

// ---- status bar ----

void TForm1::LayOutStatusPanels(int width) {
  constexpr int gap = 2;
  constexpr int fileNameLeast = 120;
  std::array<int, PanelCount> widths{};
  int total = 0;
  for (int i = 0; i < PanelCount; ++i) {
    widths[i] = kPanels[i].Width;
    total += widths[i] + gap;
  }
  int excess = total - width;
  const int last = PanelCount - 1;
  const int fromLast = std::clamp(excess, 0, widths[last]);
  widths[last] -= fromLast;
  excess -= fromLast;
  const int fromName = std::clamp(excess, 0, widths[0] - fileNameLeast);
  widths[0] -= fromName;
  int x = 0;
  for (int i = 0; i < PanelCount; ++i) {
    StatusPanels[i]->setGeometry(x, 0, widths[i], 16);
    StatusPanels[i]->setVisible(widths[i] > 0);
    x += widths[i] + gap;
  }
}

void TForm1::SetPanelText(int index, const QString& text) {
  if (index < 0 || index >= PanelCount) return;
  // A read-out or a board value brings the panels back from under the record count.
  StatusBar1->clearMessage();
  StatusPanels[index]->setText(text);
}

QString TForm1::PanelText(int index) const {
  return index >= 0 && index < PanelCount ? StatusPanels[index]->text() : QString();
}

// ---- start-up ----

QStringList TForm1::ManualFolders() {
  const QString exeDir = ExtractFileDir(ExecutablePath());
  return {exeDir + QStringLiteral("/help"), exeDir + QStringLiteral("/../share/velna/help"),
          QStringLiteral(VELNA_SOURCE_HELP_DIR)};
}

QString TForm1::FindManual(const QStringList& folders) {
  for (const QString& folder : folders) {
    const QFileInfo index(folder + QStringLiteral("/index.html"));
    if (index.isFile()) return index.absoluteFilePath();
  }
  return QString();
}

void TForm1::FormCreate() {
  // The settings file is read last: reading it may fail (an unreadable latitude), and then
  // everything before it is in place and only the board stays unshown. The charts start
  // hidden; the views create them so.
  State.HelpLibraryHandle = FindManual(ManualFolders());
  State.HtmlHelpEntry = !State.HelpLibraryHandle.isEmpty();
  setAcceptDrops(true);  // files dropped on the window
  // The dialogs start in the executable's folder; the settings file is the one beside the
  // executable unless the first argument names one.
  OpenDialog1.InitialDir = ExtractFileDir(ExecutablePath());
  State.IniFileName = DefaultSettingsPath();
  if (!arguments_.isEmpty() &&
      ExtractFileExt(arguments_.first()).toUpper() == QStringLiteral(".INI")) {
    // A name given on the command line is taken from the folder the program was started in.
    State.IniFileName = NativePath(QFileInfo(arguments_.first()).absoluteFilePath());
  }
  InitializeVariables();
  ReadIniFile(*Board, State);
  Board->show();
  UpdateSheetExtent();
}

void TForm1::InitializeVariables() {
  // The category table's series; its legend-editor controls come with the legend editor.
  Views->FillCategoryTable(Categories);
  MrkEd->FillCategoryTable(Categories);
  SetStartValues(State);
}

// ---- commands ----

void TForm1::MenuQuitClick() {
  State.IniFileName = DefaultSettingsPath();
  try {
    WriteIniFile(*Board, State);  // a failure to write keeps the window open
  } catch (const UnstorableSetting& e) {
    // A text the file cannot hold need not trap the user: back to the board to change it,
    // or quit without saving. Closing the question goes back, which loses nothing.
    const int choice = Dialogs.Host.AskQuestion(
        QString::fromUtf8(e.what()) +
            QStringLiteral("\n\n設定画面に戻って直すか、保存せずに終了するかを選んでください"),
        {QStringLiteral("設定画面に戻る"), QStringLiteral("保存せずに終了")});
    if (choice != 1) {
      Board->ReSetItemClick();
      e.Field->setFocus();
      return;
    }
  }
  if (State.HtmlHelpEntry && HelpViewer) {
    HelpViewer->close();
    delete HelpViewer;
    HelpViewer = nullptr;
  }
  close();
}

void TForm1::HelpMokujiClick() {
  if (!State.HtmlHelpEntry) return;
  if (!HelpViewer) {
    HelpViewer = new QTextBrowser(this);
    HelpViewer->setObjectName(QStringLiteral("HelpViewer"));
    HelpViewer->setWindowFlag(Qt::Window);
    HelpViewer->setWindowTitle(QStringLiteral("使用説明書"));
    HelpViewer->setOpenExternalLinks(true);
    HelpViewer->resize(720, 560);
  }
  HelpViewer->setSource(QUrl::fromLocalFile(State.HelpLibraryHandle));
  HelpViewer->show();
  HelpViewer->raise();
}

void TForm1::HelpVersionClick() {
  AboutBox->exec();
}

void TForm1::BtnNewMapClick() {
  NewMap({});
}

struct TForm1::ShellLook {
  std::array<QString, PanelCount> Panels;
  QString Message;  // the status bar's message over the panels
  DisplayMenuChecks MenuChecks;
  BoardChoices Choices;
};

TForm1::ShellLook TForm1::TakeShellLook() const {
  ShellLook look;
  for (int i = 0; i < PanelCount; ++i) look.Panels[i] = PanelText(i);
  look.Message = StatusBar1->currentMessage();
  look.MenuChecks = *menuChecks_;
  look.Choices = Board->Choices();
  return look;
}

void TForm1::PutBack(const ShellLook& look) {
  Board->SetChoices(look.Choices);
  Board->SetMenuChecks(look.MenuChecks);
  for (int i = 0; i < PanelCount; ++i) StatusPanels[i]->setText(look.Panels[i]);
  if (look.Message.isEmpty())
    StatusBar1->clearMessage();
  else
    StatusBar1->showMessage(look.Message);
}

void TForm1::NewMap(const std::function<void()>& choose) {
  // The window's part around the build: the board hidden once it has been read, every view
  // repainted however the build ends.
  ScopeExit repaint([this] { RepaintViews(); });
  const ShellLook before = TakeShellLook();
  try {
    if (choose) choose();
    // A build that fails before its base map is drawn shows the board again, where the range,
    // ratio or base-map file can be put right.
    BuildMap(MapBuildParts{*Board, *Views, *Store, Categories, ClientSize(),
                           [this] { Board->hide(); }, [this] { Views->Chart0->repaint(); },
                           [this](const RecordReport& report) { ShowRecordReport(report); },
                           [this] { Board->ReSetItemClick(); },
                           Dialogs.Host.StartProgress(QStringLiteral("分布図を作成する"))});
  } catch (const WorkCancelled&) {
    PutBack(before);
    throw;
  }
  EditMenu->setEnabled(true);
}

QSize TForm1::ClientSize() const {
  const int menu = MainMenu1 && MainMenu1->isVisible() ? MainMenu1->height() : 0;
  return QSize(width(), height() - menu);
}

PlotTarget TForm1::CurrentPlotTarget() {
  PlotViews views;
  views.HorizonMap = Board->HorizonMap->isChecked();
  views.ProfileMap = Board->ProfileMap->isChecked();
  views.RedrawLegend = [this] { Views->Chart0->repaint(); };
  views.Reported = [this](const RecordReport& report) { ShowRecordReport(report); };
  views.WorkProgress = Dialogs.Host.StartProgress(QStringLiteral("分布データ"));
  return PlotTarget{State, Categories, std::move(views)};
}

void TForm1::ShowRecordReport(const RecordReport& report) {
  LastReport = report;
  // The panels of the 800-pixel window leave no room for the count, so it stands over them
  // as the status bar's message until the next read-out or pass; the data editor lists the
  // lines.
  const QString summary = ReportSummary(report);
  if (summary.isEmpty())
    StatusBar1->clearMessage();
  else
    StatusBar1->showMessage(summary);
  if (Form2) Form2->ShowRecordReport(report);
}

void TForm1::RepaintViews() {
  for (Chart* chart : {Views->Chart0, Views->Chart1, Views->Chart2, Views->Chart3}) {
    chart->update();
  }
  update();
}

// ---- data files and the data editor ----

void TForm1::PlotOnMap() {
  const PlotTarget target = CurrentPlotTarget();
  velna::PlotOnMap(*Store, State, Categories, target.Views);
  RepaintViews();
}

void TForm1::ReadGrdFile(QObject* sender) {
  const bool append = sender == AddPlotItem;
  OpenDialog1.InitialDir = ExtractFileDir(State.DataFileName);
  OpenDialog1.FilterIndex = 3;
  const QString chosen = Dialogs.Host.ExecuteOpen(OpenDialog1) ? OpenDialog1.FileName : QString();
  velna::ReadGrdFile(*Store, CurrentPlotTarget(), append, chosen,
                     [this](const QString& name) { Board->SetEditText(Board->EditGrdFile, name); });
  // Every view that shows records, the profiles too: a pass replaces their points.
  RepaintViews();
}

void TForm1::SavePlotItemClick() {
  SaveDialog1.DefaultExt = QStringLiteral("grd");
  if (Dialogs.Host.ExecuteSave(SaveDialog1)) Store->SaveToFile(SaveDialog1.FileName);
}

void TForm1::ReadOccurrenceItemClick() {
  OccurrenceDialog1.Filter = {
      {QStringLiteral("出現記録の表 (*.csv,*.tsv,*.txt)"), QStringLiteral("*.csv *.tsv *.txt")},
      {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")}};
  if (OccurrenceDialog1.InitialDir.isEmpty())
    OccurrenceDialog1.InitialDir = ExtractFileDir(State.DataFileName);
  const QString chosen =
      Dialogs.Host.ExecuteOpen(OccurrenceDialog1) ? OccurrenceDialog1.FileName : QString();
  // Also after a cancel: the views may have shown the pass half done while its progress was up.
  ScopeExit repaint([this] { RepaintViews(); });
  OccurrenceImportResult result =
      velna::ReadOccurrenceTable(*Store, CurrentPlotTarget(), Dialogs.Host, chosen, this);
  if (result.Imported) {
    // The table's rows that gave no record join the pass's lines in the data editor's list
    // and in the status bar's count.
    if (!result.Skipped.empty()) {
      Form2->ReportList->ShowTableRows(result.Path, result.Skipped, result.Categories);
      StatusBar1->showMessage(
          QStringLiteral("%1 件を描画, %2 件は描画されません")
              .arg(LastReport.PlottedCount())
              .arg(qsizetype(LastReport.Skipped.size() + result.Skipped.size())));
    }
    LastOccurrenceImport = std::make_shared<const OccurrenceImportResult>(std::move(result));
  }
}

void TForm1::ClearPlotItemClick() {
  velna::ClearPlotItemClick(*Store, State, Categories);
  RepaintViews();
}

void TForm1::EditDataItemClick() {
  Form2->EditDataItemClick();
}

void TForm1::EditMarkItemClick() {
  MrkEd->EditMarkItemClick();
}

void TForm1::WMDropFiles(const QString& path) {
  velna::WMDropFiles(*Store, CurrentPlotTarget(), path);
  RepaintViews();
}

// ---- display options ----

// The index of a display-option menu item in its table.
template <std::size_t N>
std::size_t ItemIndex(const TForm1& form, const std::array<MenuChoice, N>& items,
                      const QAction* item) {
  std::size_t i = 0;
  while (i + 1 < N && form.*items[i].Item != item) ++i;
  return i;
}

// A precision item: ticked, its board button ticked (the board unticks the others), then
// the build.
void TForm1::ChoosePrecision(QAction* item) {
  NewMap([this, item] {
    item->setChecked(true);
    (Board->*PrecisionChoices[ItemIndex(*this, kPrecisionItems, item)].Button)->setChecked(true);
  });
}
void TForm1::PlotSize12Click() {
  ChoosePrecision(PlotSize12);
}
void TForm1::PlotSize1Click() {
  ChoosePrecision(PlotSize1);
}
void TForm1::PlotSize2Click() {
  ChoosePrecision(PlotSize2);
}
void TForm1::PlotSize5Click() {
  ChoosePrecision(PlotSize5);
}
void TForm1::PlotSize10Click() {
  ChoosePrecision(PlotSize10);
}
void TForm1::PlotSize0Click() {
  ChoosePrecision(PlotSize0);
}

// A grid-line item has already reversed its check mark when this runs (the menu toggles a
// checkable item before it reports the command); its board button takes the item's new
// state, then the build.
void TForm1::ChooseGridLines(QAction* item) {
  NewMap([this, item] {
    SettingBoard::SetRadioChecked(
        Board->*GridLineChoices[ItemIndex(*this, kGridLineItems, item)].Button, item->isChecked());
  });
}
void TForm1::NoMeshLineClick() {
  ChooseGridLines(NoMeshLine);
}
void TForm1::FirstMeshLineClick() {
  ChooseGridLines(FirstMeshLine);
}
void TForm1::SecondMeshLineClick() {
  ChooseGridLines(SecondMeshLine);
}
void TForm1::ThirdMeshLineClick() {
  ChooseGridLines(ThirdMeshLine);
}
void TForm1::PrefLinesClick() {
  NewMap([this] { Board->Prefecture->setChecked(PrefLines->isChecked()); });
}

// The view items. The box of a view shown is ticked first: unticking one box ticks the other
// back on, so the board never sees both off. The build takes the view set from the boxes.
void TForm1::ShowViews(bool horizonMap, bool profileMap) {
  NewMap([this, horizonMap, profileMap] {
    auto set = [this](QCheckBox* box, bool checked) {
      box->setChecked(checked);
      if (box == Board->HorizonMap)
        Board->HorizonMapClick();
      else
        Board->ProfileMapClick();
    };
    if (horizonMap) {
      set(Board->HorizonMap, true);
      set(Board->ProfileMap, profileMap);
    } else {
      set(Board->ProfileMap, true);
      set(Board->HorizonMap, false);
    }
  });
}
void TForm1::ShowAllClick() {
  ShowViews(true, true);
}
void TForm1::ShowHorizonClick() {
  ShowViews(true, false);
}
void TForm1::ShowVerticalClick() {
  ShowViews(false, true);
}

// ---- zoom ----

void TForm1::ShowHeightFillClick() {
  Views->ShowHeightFillClick(State, ClientSize(), Board->EditTitle->text());
}
void TForm1::ShowWidthFillClick() {
  Views->ShowWidthFillClick(State, ClientSize(), Board->EditTitle->text());
}
void TForm1::ShowBigMapClick() {
  Views->ShowBigMapClick(State, ClientSize(), Board->EditTitle->text());
}
void TForm1::ShowMegaMapClick() {
  Views->ShowMegaMapClick(State, ClientSize(), Board->EditTitle->text());
}

void TForm1::ConnectDataCommands() {
  DialogHost& host = Dialogs.Host;
  auto on = [this, &host](QAction* action, auto handler) {
    connect(action, &QAction::triggered, this, Guarded(host, handler));
  };
  on(ReLoadGrd, [this] { ReadGrdFile(ReLoadGrd); });
  on(AddPlotItem, [this] { ReadGrdFile(AddPlotItem); });
  on(SavePlotItem, [this] { SavePlotItemClick(); });
  on(ReadOccurrenceItem, [this] { ReadOccurrenceItemClick(); });
  on(ClearPlotItem, [this] { ClearPlotItemClick(); });
  on(EdDataItem, [this] { EditDataItemClick(); });
  on(EditMarkItem, [this] { EditMarkItemClick(); });
  on(Views->EditLegend, [this] { EditMarkItemClick(); });
  on(Views->EditLegend0, [this] { EditMarkItemClick(); });
  MrkEd->OnPlotOnMap = [this] { PlotOnMap(); };
  MrkEd->Store = Store.get();
  OnFileDropped = [this](const QString& path) { WMDropFiles(path); };

  Form2->OnReadGrdFile = [this](QObject* sender) { ReadGrdFile(sender); };
  Form2->OnPlotOnMap = [this] { PlotOnMap(); };
  Form2->OnChooseSaveFile = [this] {
    return Dialogs.Host.ExecuteSave(SaveDialog1) ? SaveDialog1.FileName : QString();
  };
}

void TForm1::ConnectExport() {
  DialogHost& host = Dialogs.Host;
  // Each export draws the views with a pixel mapping of its own: the screen's, which the
  // pointer read-out uses, stays as it is.
  auto on = [this, &host](QAction* action, void (FigureExport::*command)()) {
    connect(action, &QAction::triggered, this,
            Guarded(host, [this, command] { (Export.get()->*command)(); }));
  };
  connect(SaveToEMFItem, &QAction::triggered, this,
          Guarded(host, [this] { Export->SaveToEMFItemClick(Dialogs); }));
  connect(SaveFigureItem, &QAction::triggered, this,
          Guarded(host, [this] { Export->SaveFigureItemClick(Dialogs.Host); }));
  on(CopyEMFItem, &FigureExport::CopyEMFItemClick);
  on(Views->EMFCopyTo_C1, &FigureExport::EMFCopyTo_C1Click);
  on(Views->EMFCopyTo_C0, &FigureExport::EMFCopyTo_C1Click);  // the corner chart copies the map
  on(Views->EMFCopyTo_C2, &FigureExport::EMFCopyTo_C2Click);
  on(Views->EMFCopyTo_C3, &FigureExport::EMFCopyTo_C3Click);
  on(Views->BMPCopyTo_C1, &FigureExport::BMPCopyTo_C1Click);
  on(Views->BMPCopyTo_C0, &FigureExport::BMPCopyTo_C1Click);
  on(Views->BMPCopyTo_C2, &FigureExport::BMPCopyTo_C2Click);
  on(Views->BMPCopyTo_C3, &FigureExport::BMPCopyTo_C3Click);
}

void TForm1::ConnectDisplayOptions() {
  DialogHost& host = Dialogs.Host;
  auto on = [this, &host](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this,
            Guarded(host, [this, handler] { (this->*handler)(); }));
  };
  for (const MenuChoice& c : kPrecisionItems) on(this->*c.Item, c.Handler);
  for (const MenuChoice& c : kGridLineItems) on(this->*c.Item, c.Handler);
  on(PrefLines, &TForm1::PrefLinesClick);
  on(ShowAll, &TForm1::ShowAllClick);
  on(ShowHorizon, &TForm1::ShowHorizonClick);
  on(ShowVertical, &TForm1::ShowVerticalClick);
  on(ShowHeightFill, &TForm1::ShowHeightFillClick);
  on(ShowWidthFill, &TForm1::ShowWidthFillClick);
  on(ShowBigMap, &TForm1::ShowBigMapClick);
  on(ShowMegaMap, &TForm1::ShowMegaMapClick);
  // A double click on either profile shows the horizontal map alone.
  for (Chart* profile : {Views->Chart2, Views->Chart3}) {
    connect(profile, &Chart::DoubleClicked, this, Guarded(host, [this] { ShowHorizonClick(); }));
  }
  // The settings items of the pop-up menus.
  on(Views->ReSetting, &TForm1::ReSetItemClick);
  on(Views->ReSetting0, &TForm1::ReSetItemClick);
}

void TForm1::ReSetItemClick() {
  Board->ReSetItemClick();
}

void TForm1::OpenIniFileItemClick() {
  velna::OpenIniFileItemClick(*Board);
}

void TForm1::SaveIniFileItemClick() {
  velna::SaveIniFileItemClick(*Board);
}

// ---- the sheet ----

void TForm1::UpdateSheetExtent() {
  if (Views) Views->UpdateSheetExtent();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  UpdateSheetExtent();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StatusPanelRow && event->type() == QEvent::Resize) {
    LayOutStatusPanels(StatusPanelRow->width());
  }
  if (watched == Board && (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                           event->type() == QEvent::Move)) {
    UpdateSheetExtent();
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- dropped files ----

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (OnFileDropped && !urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  DropFiles(*event->mimeData());
}

void TForm1::DropFiles(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (!OnFileDropped || urls.isEmpty() || !urls.first().isLocalFile()) return;
  const QString path = LocalFilePath(urls.first());  // the system's own form of the name
  RunGuarded(Dialogs.Host, [this, &path] { OnFileDropped(path); });
}

}  // namespace velna
