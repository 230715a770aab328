// The main window: start-up with and without arguments, its make-up, quitting, help and
// the version window.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/version.h"
#include "chart/series.h"
#include "data/data_commands.h"
#include "data/data_editor.h"
#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_report_list.h"
#include "data/record_store.h"
#include "platform/fonts.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "settings/settings_board.h"

namespace velna {
namespace {

// Each test starts with a temporary folder of its own and no settings file beside the program. The
// settings path is the same for all tests, so two of them running at once from one build folder
// would disturb each other. It is cleared before a test as well as after, in case an earlier run
// ended without its clean-up.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    home = DefaultSettingsPath();  // beside the test program, in the build folder
    RemoveHome();
  }
  void TearDown() override { RemoveHome(); }
  void RemoveHome() {
    // One test puts a folder at this path, and QFile::remove does not delete folders.
    if (QFileInfo(home).isDir()) QDir(home).removeRecursively();
    QFile::remove(home);
  }
  // Returns the path so that a call can stand where the name is needed. The file is closed, and so
  // flushed, when f goes out of scope, before a caller reads it.
  QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
  }
  // A file that is missing or cannot be opened gives an empty array, so a comparison with expected
  // contents fails instead of stopping the test.
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  QString home;
  // Answers the dialogs from queues the test fills and records what was asked and reported. As a
  // fixture member it outlives the forms, which are local to the test bodies and hold its address.
  ScriptedDialogHost host;
};

TEST_F(MainWindowTest, StartsWithoutArgumentsOnTheSettingsFileBesideTheProgram) {
  // Set to something other than the start value, so that the 64000 checked below must have come
  // from the window's constructor.
  TeeDefaultCapacity = 1;
  TForm1 form({}, &host);
  EXPECT_EQ(form.State.IniFileName, home);
  EXPECT_EQ(QFileInfo(home).fileName(), "test_app.ini");
  EXPECT_FALSE(form.Board->isHidden());
  EXPECT_EQ(form.Board->EditIniFile->text(), "Velna.ini");
  EXPECT_TRUE(host.Errors.isEmpty());
  // Start values.
  EXPECT_EQ(TeeDefaultCapacity, 64000u);
  EXPECT_EQ(form.State.CategoryCount, 0);
  EXPECT_TRUE(form.State.FitToWidth);
  EXPECT_EQ(form.State.LegendX, 50);
  EXPECT_EQ(form.State.LegendY, 50);
  EXPECT_EQ(form.State.Magnification, 1);
  EXPECT_EQ(form.State.ViewSet, 0);
  EXPECT_EQ(form.State.LonWest, 0);
  EXPECT_EQ(form.State.HeightMax, 0);
  EXPECT_EQ(form.State.LegendLon, 0);
  EXPECT_EQ(form.State.GridSize, 1);  // the reader's default
  EXPECT_EQ(form.OpenDialog1.InitialDir, ExtractFileDir(ExecutablePath()));
  EXPECT_FALSE(QFileInfo::exists(home));  // reading creates nothing
}

TEST_F(MainWindowTest, SettingsFileNamedOnTheCommandLineIsReadButQuittingWritesBesideTheProgram) {
  const QByteArray text = "[Map]\r\nGX1=131.00\r\n";
  // The mixed-case extension checks that a settings file is recognised whatever the case of its
  // ending.
  const QString named = WriteFile(dir.filePath("x.Ini"), text);
  TForm1 form({named}, &host);
  form.show();
  EXPECT_EQ(form.State.IniFileName, NativePath(named));
  EXPECT_EQ(form.Board->EditGX1->text(), "131.00");
  form.MenuQuit->trigger();
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
  EXPECT_FALSE(form.isVisible());
  // Quitting switches the settings name to the file beside the program before writing, which is
  // why the named file is still byte for byte the same below.
  EXPECT_EQ(form.State.IniFileName, home);
  EXPECT_TRUE(ReadAll(home).contains("GX1=131.00"));
  EXPECT_EQ(ReadAll(named), text);
}

TEST_F(MainWindowTest, RelativeSettingsNameIsTakenFromTheStartingFolder) {
  WriteFile(dir.filePath("rel.INI"), "[Map]\r\nGX2=140.00\r\n");
  const QString old = QDir::currentPath();
  // The current folder belongs to the whole process, so it is changed only around the constructor.
  // Since it is set back before the checks, the absolute name and the values must both be settled
  // during construction.
  QDir::setCurrent(dir.path());
  TForm1 form({"rel.INI"}, &host);
  QDir::setCurrent(old);
  EXPECT_EQ(form.State.IniFileName,
            NativePath(QFileInfo(dir.filePath("rel.INI")).absoluteFilePath()));
  EXPECT_EQ(form.Board->EditGX2->text(), "140.00");
}

TEST_F(MainWindowTest, OtherArgumentsAreIgnored) {
  WriteFile(home, "[Map]\r\nGX1=132.00\r\n");
  // Three first arguments that must not count as settings files: another extension, ".ini" not at
  // the end, and an empty text. The second argument does end in ".ini" and is still passed over.
  // The value 132.00 shows that the file beside the program was read each time.
  for (const QString& arg : {dir.filePath("x.grd"), QString("x.ini.bak"), QString("")}) {
    TForm1 form({arg, dir.filePath("y.ini")}, &host);
    EXPECT_EQ(form.State.IniFileName, home);
    EXPECT_EQ(form.Board->EditGX1->text(), "132.00");
  }
  EXPECT_TRUE(host.Errors.isEmpty());
}

// A bad latitude in the middle of the file is shown at start; every other key is read, so
// quitting at once writes them back as they were and only that latitude takes its default.
TEST_F(MainWindowTest, UnreadableLatitudeAtStartIsShownAndQuittingKeepsTheOtherSettings) {
  const QByteArray text =
      "[DataFile]\r\nTitle=Viola\r\n[Map]\r\nGY1=abc\r\nGY2=44.00\r\nGX1=131.00\r\n"
      "LabX=135.00\r\nLabY=35.00\r\nGridSize=10\r\nMeshSize=2\r\nMapColor=255\r\n"
      "SubColor=65280\r\nMshColor=8421504\r\nMLW=2\r\n"
      "[Mark1]\r\nStyl=7\r\nSize=5\r\nbcol=123\r\npcol=456\r\n"
      "[Mark6]\r\nStyl=2\r\nSize=8\r\nbcol=789\r\npcol=789\r\n";
  WriteFile(home, text);
  {
    TForm1 form({}, &host);
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(host.Errors.size(), 1);
    EXPECT_EQ(host.Errors[0], "'abc' は整数ではありません");
    EXPECT_FALSE(form.Board->isHidden());
    EXPECT_EQ(form.Board->EditGX1->text(), "131.00");
    EXPECT_EQ(form.State.MapLineWidth, 2);
    EXPECT_EQ(form.Board->SubColorBt->FontColor(), 65280u);  // the board shows the state
    form.Board->Button1->click();
    // Still the one error from the start: the unreadable text has given way to its default, so
    // writing it back raises nothing new.
    EXPECT_EQ(host.Errors.size(), 1) << host.Errors.join("\n").toStdString();
  }
  QByteArray expected = text;
  expected.replace("GY1=abc", "GY1=30.00");
  const QByteArray written = ReadAll(home);
  // Every key the file held keeps its value; the keys it lacked are added.
  for (const QByteArray& line : text.split('\n')) {
    // Splitting at the line feed leaves the carriage return on each piece, so adding "\n" gives
    // the full line again, such as "GY2=44.00\r\n". The text ends with a line feed, which makes
    // the last piece empty. GY1 is left out because its value is meant to change; it is checked
    // after the loop.
    if (line.isEmpty() || line.startsWith("GY1=")) continue;
    EXPECT_TRUE(written.contains(line + '\n')) << line.constData();
  }
  EXPECT_TRUE(written.contains("GY1=30.00\r\n"));
}

TEST_F(MainWindowTest, StartAndQuitWritesBackWhatWasRead) {
  // The values differ from the start values where it matters: GridSize is 0 here, while the
  // reader's default is 1, so a default written over it would show.
  WriteFile(home,
            "[Map]\r\nGridSize=0\r\nMeshSize=2\r\nMapColor=255\r\nSubColor=65280\r\n"
            "MshColor=8421504\r\nMLW=2\r\n[Mark3]\r\nStyl=7\r\nSize=5\r\nbcol=123\r\npcol=456\r\n");
  {
    TForm1 form({}, &host);
    form.MenuQuitClick();
  }
  const ProfileFile ini(home);
  // The fallback -1 is none of the expected values, so a key missing from the written file cannot
  // pass as read.
  EXPECT_EQ(ini.ReadInteger("Map", "GridSize", -1), 0);
  EXPECT_EQ(ini.ReadInteger("Map", "MeshSize", -1), 2);
  EXPECT_EQ(ini.ReadInteger("Map", "MapColor", -1), 255);
  EXPECT_EQ(ini.ReadInteger("Map", "SubColor", -1), 65280);
  EXPECT_EQ(ini.ReadInteger("Map", "MshColor", -1), 8421504);
  EXPECT_EQ(ini.ReadInteger("Map", "MLW", -1), 2);
  EXPECT_EQ(ini.ReadInteger("Mark3", "Styl", -1), 7);
  EXPECT_EQ(ini.ReadInteger("Mark3", "Size", -1), 5);
  EXPECT_EQ(ini.ReadInteger("Mark3", "bcol", -1), 123);
  EXPECT_EQ(ini.ReadInteger("Mark3", "pcol", -1), 456);
  // Mark4 and GX1 were not in the file that was read: quitting adds the absent keys with their
  // defaults.
  EXPECT_EQ(ini.ReadInteger("Mark4", "Styl", -1), 4);
  EXPECT_EQ(ini.ReadString("Map", "GX1", ""), "128.00");
}

TEST_F(MainWindowTest, ClosingByTheCloseBoxWritesNothing) {
  TForm1 form({}, &host);
  form.show();
  // An edited field gives the window something to lose. Closing must still succeed and leave no
  // file, since the settings are written by the quit command and not by the window's closing.
  form.Board->EditGX1->setText("133.00");
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(QFileInfo::exists(home));
}

// A settings file in UTF-8 shows its texts as written and quits in UTF-8, its lines as they
// were.
TEST_F(MainWindowTest, Utf8SettingsFileShowsItsTitleAndQuits) {
  const QByteArray text = QStringLiteral("[DataFile]\r\nTitle=植物分布図テスト\r\n").toUtf8();
  WriteFile(home, text);
  {
    TForm1 form({}, &host);
    form.show();
    EXPECT_EQ(form.Board->EditTitle->text(), QStringLiteral("植物分布図テスト"));
    form.Board->Button1->click();  // "全終了"
    EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
    EXPECT_TRUE(host.QuestionsAsked.empty());
    EXPECT_FALSE(form.isVisible());
  }
  const QByteArray written = ReadAll(home);
  // The keys the file lacked are added after its own lines, so the original text must still stand
  // unchanged at the front.
  EXPECT_TRUE(written.startsWith(text));
  // Decoding replaces invalid bytes with U+FFFD, so encoding again gives the same bytes only if
  // all of them were valid UTF-8.
  EXPECT_EQ(QString::fromUtf8(written).toUtf8(), written);  // valid UTF-8 throughout
}

// A title the Shift-JIS file cannot hold: the quit says which field and character, and the
// user chooses. Back to the board keeps the window and the file; quitting without saving
// closes the window and leaves the file as it was.
TEST_F(MainWindowTest, UnstorableTitleAtQuitLetsTheUserChoose) {
  const QByteArray old = "[DataFile]\r\nTitle=old\r\n";
  // 0 and 1 are positions in the list of choices checked below: back to the board, and quit
  // without saving. -1 picks neither and must act like 0, keeping the window open.
  for (const int answer : {-1, 0, 1}) {
    SCOPED_TRACE(answer);
    WriteFile(home, old);
    // The host gathers questions and errors over its whole life. Without a new one the second
    // round would count two questions. The assignment keeps the object's address, which is what
    // the form is given.
    host = ScriptedDialogHost();
    host.QuestionAnswers.push_back(answer);
    TForm1 form({}, &host);
    form.show();
    // Hidden beforehand, so that finding the board shown at the end proves that the quit command
    // brought it back.
    form.Board->hide();
    form.Board->EditTitle->setText(QStringLiteral("Straße"));
    form.Board->Button1->click();
    ASSERT_EQ(host.QuestionsAsked.size(), 1u);
    const QString question = host.QuestionsAsked[0].Message;
    EXPECT_TRUE(question.contains(QStringLiteral("「分布図標題」の文字「ß」")))
        << question.toStdString();
    EXPECT_EQ(host.QuestionsAsked[0].Choices,
              QStringList({QStringLiteral("設定画面に戻る"), QStringLiteral("保存せずに終了")}));
    EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
    EXPECT_EQ(form.isVisible(), answer != 1);
    if (answer != 1) {
      EXPECT_FALSE(form.Board->isHidden());  // back on the board, at the field
    }
    // Holds for all three answers: neither going back nor quitting without saving touches the
    // file.
    EXPECT_EQ(ReadAll(home), old);
  }
}

TEST_F(MainWindowTest, QuitWithAnUnwritableSettingsFileKeepsTheWindowOpen) {
  // A folder of that name makes the write fail for every user, including root, whom file
  // permissions would not stop.
  ASSERT_TRUE(QDir().mkpath(home));  // a folder where the file should be
  {
    TForm1 form({}, &host);
    form.show();
    form.Board->Button1->click();  // "全終了"
    // Exactly one error also shows that starting up with a folder in the file's place reported
    // nothing; the message comes from the attempt to write.
    ASSERT_EQ(host.Errors.size(), 1);
    EXPECT_EQ(host.Errors[0], home + " に書き込めません");
    EXPECT_TRUE(form.isVisible());
  }
  // The folder has to go before a file of the same name can be written.
  RemoveHome();

  // A file that cannot be replaced stays whole.
  const QByteArray old = "[Map]\r\nGX1=135.00\r\n";
  WriteFile(home, old);
#ifdef Q_OS_WIN
  // Windows does not replace a file that carries the read-only attribute.
  const QString lock = "attrib +r \"" + QDir::toNativeSeparators(home) + "\"";
  const QString unlock = "attrib -r \"" + QDir::toNativeSeparators(home) + "\"";
  if (std::system(lock.toLocal8Bit().constData()) != 0) GTEST_SKIP() << "attrib not available";
#else
  const bool root = ::geteuid() == 0;
  // Only a privileged user can set the immutable flag, and the flag holds against root too, which
  // plain permission bits do not. The skip leaves the test here, but the folder half above has
  // already run and its failures still count.
  if (!root) GTEST_SKIP() << "locking a single file needs chattr";
  const QString lock = "chattr +i '" + home + "'";
  const QString unlock = "chattr -i '" + home + "'";
  if (std::system(lock.toLocal8Bit().constData()) != 0) GTEST_SKIP() << "chattr not available";
#endif
  {
    // Unlocked however the scope is left, so a failed assertion never leaves a locked file.
    ScopeExit unlockAtEnd(
        [&unlock] { EXPECT_EQ(std::system(unlock.toLocal8Bit().constData()), 0); });
    // Made after the unlocking guard and so destroyed before it: the file stays locked for the
    // form's whole life, and is free again when the fixture removes it.
    TForm1 form({}, &host);
    form.show();
    form.Board->EditGX1->setText("136.00");
    form.MenuQuit->trigger();
    // The host is shared by both halves of the test: one error from the folder, one from the
    // locked file.
    EXPECT_EQ(host.Errors.size(), 2);
    EXPECT_TRUE(form.isVisible());
  }
  EXPECT_EQ(ReadAll(home), old);
}

TEST_F(MainWindowTest, WindowMakeUp) {
  TForm1 form({}, &host);
  EXPECT_EQ(form.windowTitle(), " Velna for Windows");
  EXPECT_EQ(form.size(), QSize(800, 649));
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(192, 220, 192));
  EXPECT_EQ(form.font().pixelSize(), 16);
  EXPECT_EQ(form.MappingSheet->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(form.MappingSheet->horizontalScrollBar()->singleStep(), 12);
  EXPECT_EQ(form.MappingSheet->verticalScrollBar()->singleStep(), 12);
  EXPECT_EQ(form.Sheet->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(form.Board->parentWidget(), form.Sheet);
  EXPECT_EQ(form.Board->objectName(), "SettingBoard");
  EXPECT_EQ(form.StatusBar1->height(), 19);

  // What is expected of one status panel: its own width in pixels, its horizontal alignment and
  // its text at start.
  struct Panel {
    int width;
    Qt::Alignment align;
    const char* text;
  };
  const Qt::Alignment c = Qt::AlignHCenter, l = Qt::AlignLeft, r = Qt::AlignRight;
  // The widths add up to 910 pixels, so they fit the window of 1000 used first but not its normal
  // 800. Even without the last panel they need 830, so at 800 the file-name panel must shrink from
  // 220 to 190 or less.
  const Panel panels[TForm1::PanelCount] = {
      {220, c, "Noname"}, {50, c, "点精度"}, {40, c, ""},     {40, c, "区画"}, {40, c, ""},
      {40, c, "緯度"},    {66, l, ""},       {40, c, "経度"}, {74, l, ""},     {40, c, "標高"},
      {50, r, ""},        {50, c, "コード"}, {80, l, ""},     {80, l, ""}};
  // In a window wide enough the panels have their own widths.
  form.resize(1000, 649);
  form.show();
  // Lets the pending show and resize events run; before that the panels do not yet have their
  // final geometry.
  QCoreApplication::processEvents();
  for (int i = 0; i < TForm1::PanelCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(form.StatusPanels[i]->width(), panels[i].width);
    // The mask drops the vertical part of the alignment, which the table does not describe.
    EXPECT_EQ(form.StatusPanels[i]->alignment() & Qt::AlignHorizontal_Mask, panels[i].align);
    EXPECT_EQ(form.PanelText(i), QString::fromUtf8(panels[i].text));
    if (i > 0) {
      // Each panel must start to the right of the one before, so the indices run from left to
      // right on screen.
      EXPECT_GT(form.StatusPanels[i]->x(), form.StatusPanels[i - 1]->x());
    }
  }
  form.SetPanelText(13, "x");
  EXPECT_EQ(form.PanelText(13), "x");
  // At the window's own 800 pixels the last panel (never written) and then the file name
  // give up room, so the read-out up to the grid-square code shows whole.
  form.resize(800, 649);
  QCoreApplication::processEvents();
  const QWidget& strip = *form.StatusPanels[12]->parentWidget();
  // right() of a rectangle is its last pixel column, x + width - 1, so a panel that just fits ends
  // at the strip's width minus 1.
  EXPECT_LE(form.StatusPanels[12]->geometry().right(), strip.width() - 1);
  // The panel check is relative to the strip; this one makes sure that the strip itself does not
  // reach past the window's edge.
  EXPECT_LE(strip.mapTo(&form, QPoint(strip.width(), 0)).x(), 800);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(form.StatusPanels[i]->width(), panels[i].width) << i;
  // Panel 0 gives up room but keeps at least 120 pixels, so the file name does not vanish
  // altogether.
  EXPECT_GE(form.StatusPanels[0]->width(), 120);
  EXPECT_LT(form.StatusPanels[0]->width(), 220);

  // The shared dialogs.
  ASSERT_EQ(form.OpenDialog1.Filter.size(), 5u);
  EXPECT_EQ(form.OpenDialog1.Filter[2].Description, "分布データファイル (*.grd,)");
  EXPECT_EQ(form.OpenDialog1.Filter[4].Pattern, "*.*");
  ASSERT_EQ(form.SaveDialog1.Filter.size(), 6u);
  EXPECT_EQ(form.SaveDialog1.Filter[3].Description, "EMFファイル");
  EXPECT_EQ(form.SaveDialog1.Filter[5].Pattern, "*.bmp");
  EXPECT_EQ(form.SaveDialog1.Title, "地図基本ファイル");
  EXPECT_EQ(form.SaveDialog1.DefaultExt, "ini");
}

TEST_F(MainWindowTest, MenusCarryTheirItemsInOrder) {
  TForm1 form({}, &host);
  const QList<QAction*> menus = form.MainMenu1->actions();
  ASSERT_EQ(menus.size(), 5);
  const QStringList titles = {"ファイル(&F)", "編集(&E)", "詳細(&F)", "表示(&V)", "ヘルプ(&H)"};
  // One list per menu, in the order of the titles. An entry is the action's object name, a blank
  // and its text; "-" stands for a separator. Comparing whole lists catches a missing, added or
  // moved item as well as a changed text.
  const QStringList items[] = {
      {"OpenIniFileItem 設定ファイルを読込", "SaveIniFileItem 設定ファイルを保存", "-",
       "ReLoadGrd 分布データを新規読込", "AddPlotItem 分布データを追加読込",
       "ReadOccurrenceItem 出現記録の表を読み込む (CSV・TSV)...", "SavePlotItem 分布データを保存",
       "-", "SaveToEMFItem 図をEMF形式で保存", "SaveFigureItem 図をPDF・SVG・PNG形式で保存", "-",
       "MenuQuit 終  了"},
      {"CopyEMFItem 図をクリップボードへ", "-", "ClearPlotItem 分布データをクリア",
       "EdDataItem 分布データを編集", "-", "EditMarkItem 分布図の凡例を編集", "-",
       "ReSetItem 描画設定の表示・編集"},
      {"PlotSize12 1/2メッシュ表示", "PlotSize1 基準メッシュ表示", "PlotSize2 ２倍メッシュ表示",
       "PlotSize5 ５倍メッシュ表示", "PlotSize10 ２次メッシュ表示", "PlotSize0 経緯度による表示",
       "-", "NoMeshLine 区画線の表示無し", "FirstMeshLine １次区画線を表示",
       "SecondMeshLine ２次区画線を表示", "ThirdMeshLine ３次区画線を表示", "-",
       "PrefLines 行政界を表示する"},
      {"ShowAll 三面分布図を表示", "ShowHorizon 水平分布図を表示", "ShowVertical 垂直分布図を表示",
       "-", "ShowHeightFill 画面の高さに収める", "ShowWidthFill 画面の横幅に収める",
       "ShowBigMap 画面の２倍大にする", "ShowMegaMap 画面の４倍大にする"},
      {"HelpMokuji 使用説明書", "HelpVersion バージョン情報"}};
  // Gathered over all the menus, so a check mark on an item that should not have one is noticed
  // too.
  QStringList checked;
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(menus[m]->text(), titles[m]);
    QStringList got;
    for (QAction* a : menus[m]->menu()->actions()) {
      got << (a->isSeparator() ? QString("-") : a->objectName() + ' ' + a->text());
      if (a->isChecked()) checked << a->objectName();
    }
    EXPECT_EQ(got, items[m]);
  }
  EXPECT_EQ(checked, QStringList({"PlotSize10", "FirstMeshLine", "PrefLines"}));
  EXPECT_FALSE(form.ShowAll->isCheckable());
  EXPECT_TRUE(form.ThirdMeshLine->isCheckable());
  // The members reach the same actions.
  EXPECT_EQ(form.findChild<QAction*>("ReLoadGrd"), form.ReLoadGrd);
}

TEST_F(MainWindowTest, BuildTakesTheBoardAndHidesIt) {
  TForm1 form({}, &host);
  // No answer is queued for the open dialog, and the host treats that as a cancel.
  form.Board->NewMapBtn->click();
  // No base map is named: the build offers the open dialog on the base-map filter; cancelled,
  // the base-map step reports the missing file and the board comes back.
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].FilterIndex, 2);
  ASSERT_EQ(host.Errors.size(), 1);
  EXPECT_EQ(host.Errors[0], "地形図ファイルが指定されていません");
  // Emptied so that the later count of one error is about the unreadable height only.
  host.Errors.clear();
  EXPECT_FALSE(form.Board->isHidden());
  // The board's values have already reached the state and the status bar although the base-map
  // step failed: a build that stops there does not put them back.
  EXPECT_EQ(form.State.ViewSet, 3);
  EXPECT_EQ(form.State.LonEast, 146);
  EXPECT_EQ(form.PanelText(0), "");
  EXPECT_EQ(form.PanelText(2), "3次");
  EXPECT_EQ(form.PanelText(4), "なし");
  // Check marks now follow the board.
  EXPECT_TRUE(form.PlotSize1->isChecked());
  EXPECT_FALSE(form.PlotSize10->isChecked());
  EXPECT_TRUE(form.NoMeshLine->isChecked());
  EXPECT_FALSE(form.FirstMeshLine->isChecked());
  EXPECT_FALSE(form.PrefLines->isChecked());

  // The board comes back at the top of the sheet; an unreadable field keeps it up.
  form.ReSetItem->trigger();
  EXPECT_FALSE(form.Board->isHidden());
  EXPECT_EQ(form.Board->pos(), QPoint(100, 80));
  // A thousands separator is not accepted in a number field, so the build stops with a message and
  // leaves the board open for correction.
  form.Board->EditGH2->setText("3,800");
  form.Board->NewMapBtn->click();
  ASSERT_EQ(host.Errors.size(), 1);
  EXPECT_EQ(host.Errors[0], "'3,800' は浮動小数点数ではありません");
  EXPECT_FALSE(form.Board->isHidden());
}

TEST_F(MainWindowTest, SettingsCommandsUseTheSharedDialogs) {
  TForm1 form({}, &host);
  const QString saved = dir.filePath("saved.ini");
  // Queued before the command is triggered, because the dialog is asked for, and answered, inside
  // the trigger call.
  host.SaveAnswers.push_back(saved);
  form.SaveIniFileItem->trigger();
  ASSERT_EQ(host.SaveAsked.size(), 1u);
  EXPECT_EQ(host.SaveAsked[0].Title, "地図基本ファイル");
  EXPECT_EQ(host.SaveAsked[0].DefaultExt, "ini");
  EXPECT_EQ(host.SaveAsked[0].Filter.size(), 6u);
  EXPECT_TRUE(QFileInfo::exists(saved));
  // Saving under another name leaves the current settings name alone; opening a file, further
  // down, does change it.
  EXPECT_EQ(form.State.IniFileName, home);
  host.OpenAnswers.push_back(saved);
  form.OpenIniFileItem->trigger();
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].Filter.size(), 5u);
  EXPECT_EQ(form.State.IniFileName, saved);
  EXPECT_EQ(form.Board->EditIniFile->text(), saved);
  EXPECT_TRUE(host.Errors.isEmpty());
}

TEST_F(MainWindowTest, HelpShowsTheManualWhenFound) {
  // Folders are tried in the order given, and one without the page is passed over. With none left
  // the result is an empty text.
  EXPECT_EQ(TForm1::FindManual({dir.filePath("none")}), "");
  const QString index = WriteFile(dir.filePath("index.html"), "<h1>Velna</h1>");
  EXPECT_EQ(TForm1::FindManual({dir.filePath("none"), dir.path()}),
            QFileInfo(index).absoluteFilePath());

  TForm1 form({}, &host);
  // With the flag off the command must do nothing, not even create the viewer; that it is still
  // null proves this.
  form.State.HtmlHelpEntry = false;
  form.HelpMokuji->trigger();
  EXPECT_EQ(form.HelpViewer, nullptr);
  // Here this field carries the path of the manual's first page, which the viewer must then show
  // as its source.
  form.State.HelpLibraryHandle = index;
  form.State.HtmlHelpEntry = true;
  form.HelpMokuji->trigger();
  ASSERT_NE(form.HelpViewer, nullptr);
  EXPECT_TRUE(form.HelpViewer->isVisible());
  EXPECT_EQ(form.HelpViewer->source(), QUrl::fromLocalFile(index));
  EXPECT_TRUE(form.HelpViewer->toPlainText().contains("Velna"));
}

TEST_F(MainWindowTest, VersionWindow) {
  TForm1 form({}, &host);
  TAboutBox* box = form.AboutBox;
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), " バージョン情報");
  EXPECT_EQ(box->size(), QSize(345, 133));
  // Equal minimum and maximum sizes mean that the user cannot resize the window.
  EXPECT_EQ(box->minimumSize(), box->maximumSize());
  EXPECT_EQ(box->Version->text(), "Velna Version 3.94");
  EXPECT_EQ(box->ProgramIcon->size(), QSize(35, 35));
  EXPECT_TRUE(box->ProgramIcon->hasScaledContents());
  bool shown = false;
  // Queued before the window opens and run by the modal window's own event loop. It notes the
  // state while the window is up and then presses OK; without it the trigger below would not
  // return.
  QTimer::singleShot(0, box, [&] {
    shown = box->isVisible() && box->isModal();
    box->OKButton->click();
  });
  form.HelpVersion->trigger();  // modal: returns once OK is pressed
  EXPECT_TRUE(shown);
  EXPECT_FALSE(box->isVisible());

  const TVersion v = ReadVersion();
  EXPECT_EQ(v.Major, 3);
  EXPECT_EQ(v.Minor, 94);
  EXPECT_EQ(v.VersionText, "3.94.0");
}

TEST_F(MainWindowTest, DroppedFileReachesTheHandlerWhole) {
  TForm1 form({}, &host);
  QStringList got;
  form.OnFileDropped = [&](const QString& path) { got << path; };
  // Two files are dropped and only the first is passed on. The blank in its name checks that the
  // path is not cut there.
  QMimeData mime;
  const QString first = dir.filePath("my data.grd");
  mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(dir.filePath("second.grd"))});
  // Called directly with the data, so the test needs no real drag over the window.
  form.DropFiles(mime);
  EXPECT_EQ(got, QStringList({NativePath(first)}));
  EXPECT_TRUE(form.acceptDrops());
}

// The occurrence-table item: its own open dialog, the confirmation, the records plotted with
// the legend named after the species; the rows not plotted kept for the record report.
TEST_F(MainWindowTest, OccurrenceTableFromTheFileMenu) {
  TForm1 form({}, &host);
  // Tab-separated, with a header and two records; the second has no coordinates and so cannot be
  // plotted.
  const QString table = WriteFile(dir.filePath("occurrence.txt"),
                                  "species\tdecimalLatitude\tdecimalLongitude\n"
                                  "Fagus crenata\t35.5\t139.5\n"
                                  "Fagus crenata\t\t\n");
  host.OpenAnswers.push_back(table);
  // Run on the confirmation dialog when it opens. Accepting it there lets the import go on.
  host.ModalScripts.push_back([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("出現記録の表を読み込む"));
    dialog.accept();
  });
  form.ReadOccurrenceItem->trigger();
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join('\n').toStdString();
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].Filter.front().Pattern, QStringLiteral("*.csv *.tsv *.txt"));
  // Two lines for one plotted record: the species name comes first as the heading, then the record
  // itself.
  ASSERT_EQ(form.Store->Count(), 2);
  EXPECT_EQ(form.Store->Line(0), QByteArrayView("Fagus crenata"));
  EXPECT_EQ(form.State.LegendNames[1], "Fagus crenata");
  ASSERT_TRUE(form.LastOccurrenceImport);
  ASSERT_EQ(form.LastOccurrenceImport->Skipped.size(), 1u);
  // Rows are counted from 1 with the header included, so the second record is row 3.
  EXPECT_EQ(form.LastOccurrenceImport->Skipped[0].Row, 3);
  // The row is counted in the status bar and listed in the data editor.
  EXPECT_EQ(form.StatusBar1->currentMessage(), QStringLiteral("1 件を描画, 1 件は描画されません"));
  QAbstractItemModel* list = form.Form2->ReportList->model();
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_TRUE(
      list->index(0, 0).data().toString().startsWith(QStringLiteral("occurrence.txt の 3 行: ")))
      << list->index(0, 0).data().toString().toStdString();

  // A file that is no table: one message box, the records as they were.
  host.OpenAnswers.push_back(WriteFile(dir.filePath("notes.txt"), "just some notes\n"));
  form.ReadOccurrenceItem->trigger();
  ASSERT_EQ(host.Errors.size(), 1);
  EXPECT_TRUE(host.Errors[0].contains(QStringLiteral("は表ではありません")));
  // The count is still that of the first import: a file refused as no table must not clear or
  // extend the records.
  EXPECT_EQ(form.Store->Count(), 2);
}

// The window's data commands report to the dialog host's progress; a cancel there (as the
// dialog's button gives it) leaves the records and the points as they were, with no message.
TEST_F(MainWindowTest, CancelledReadingOfADataFileKeepsRecordsAndPoints) {
  TForm1 form({}, &host);
  host.OpenAnswers.push_back(
      WriteFile(dir.filePath("small.grd"), "First one\r\n53394512.05\r\n35.6812,139.7671,40\r\n"));
  form.ReLoadGrd->trigger();
  ASSERT_TRUE(host.Errors.isEmpty()) << host.Errors.join('\n').toStdString();
  // The title, the grid code and the coordinate line each take one place in the store.
  ASSERT_EQ(form.Store->Count(), 3);
  // Kept as the reference for the checks after each cancel; the check that it is above zero makes
  // sure there are points to lose.
  const std::size_t plotted = form.Categories[1].H->Count();
  ASSERT_GT(plotted, 0u);

  QByteArray big = "Second one\r\n";
  // Codes from 53394500 to 53394589, over and over. Each line takes 10 bytes, so with the 12 of
  // the title the file has 2,000,012 bytes.
  for (int i = 0; i < 200000; ++i) big += QByteArray::number(53394500 + i % 90) + "\r\n";
  const QString bigPath = WriteFile(dir.filePath("big.grd"), big);
  // Two commands stopped at different stages. The new reading is cancelled while the file is being
  // read; the adding is cancelled while plotting, when its records have already been read and must
  // be taken out again.
  const std::pair<QAction*, QString> cases[] = {{form.ReLoadGrd, ReadingDataStep()},
                                                {form.AddPlotItem, PlottingStep()}};
  for (const auto& [item, step] : cases) {
    SCOPED_TRACE(step.toStdString());
    host.OpenAnswers.push_back(bigPath);
    host.CancelAtStep = step;
    // Both limits lie well inside the work: 100,000 of the 200,000 codes for plotting, and
    // 1,048,576 for reading a file of about two million bytes. The cancel therefore falls in the
    // middle of the step.
    host.CancelAtDone = step == PlottingStep() ? 100000 : 1 << 20;
    item->trigger();
    EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join('\n').toStdString();
    // The cancelled step is the last one reported, so nothing further was started after the
    // cancel.
    EXPECT_EQ(host.ProgressSteps.back(), step);
    EXPECT_EQ(form.Store->Count(), 3);
    EXPECT_EQ(form.Categories[1].H->Count(), plotted);
    // Nothing half plotted may be left in the next category either, and the category count must
    // still be that of the small file.
    EXPECT_EQ(form.Categories[2].H->Count(), 0u);
    EXPECT_EQ(form.State.CategoryCount, 1);
  }
}

#ifdef Q_OS_WIN
TEST(FontsTest, WindowsFacesAreTheSystemsOwn) {
  InstallFontSubstitutions();
  const char* const faces[] = {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝"};
  for (const char* face : faces) {
    SCOPED_TRACE(face);
    // An empty list means that no substitute is registered, so on Windows the installing call must
    // leave these names to the system.
    EXPECT_TRUE(QFont::substitutes(QString::fromUtf8(face)).isEmpty());
  }
  const QString gothic = QString::fromUtf8(faces[0]);
  // The same face may be listed under its Japanese or its English name, so the test is skipped
  // only when neither is found.
  if (!QFontDatabase::families().contains(gothic) &&
      !QFontDatabase::families().contains(QStringLiteral("MS Gothic")))
    GTEST_SKIP() << "the MS faces are not installed here (Wine has none); the check that "
                    "the named face is drawn needs a Windows with its Japanese fonts";
  // Accepts either form of the name for the same reason.
  EXPECT_TRUE(QFontInfo(QFont(gothic)).family().contains(QStringLiteral("Gothic")) ||
              QFontInfo(QFont(gothic)).family() == gothic);
}
#else
TEST(FontsTest, WindowsFacesMapToTheInstalledJapaneseFonts) {
  InstallFontSubstitutions();
  const std::pair<const char*, const char*> faces[] = {{"ＭＳ ゴシック", "IPAGothic"},
                                                       {"ＭＳ 明朝", "IPAMincho"},
                                                       {"ＭＳ Ｐゴシック", "IPAPGothic"},
                                                       {"ＭＳ Ｐ明朝", "IPAPMincho"}};
  for (auto [windows, ipa] : faces) {
    SCOPED_TRACE(windows);
    const QStringList subs = QFont::substitutes(QString::fromUtf8(windows));
    ASSERT_FALSE(subs.isEmpty());
    // Compared without regard to case, since Qt may keep substitute names in lower case.
    EXPECT_EQ(subs.first().toLower(), QString::fromLatin1(ipa).toLower());
    // QFontInfo names the font really chosen, not the one asked for, so this also fails when the
    // substitute is registered but the IPA font is not installed.
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(windows))).family(), QString::fromLatin1(ipa));
  }
}
#endif

}  // namespace
}  // namespace velna
