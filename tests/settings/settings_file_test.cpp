// Reading and writing the settings file: defaults, the order of reading and what it
// implies, the round trip, failures and damaged files.
#include <unistd.h>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>
#include <stdexcept>

#include "board_fixture.h"
#include "platform/atomic_file.h"
#include "platform/convert.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "settings/settings_file.h"

namespace velna {
namespace {

using SettingsFileTest = BoardTest;

// Reads the given text as the settings file.
#define READ(text)                                \
  do {                                            \
    state.IniFileName = WriteFile("t.ini", text); \
    ReadIniFile(*board, state);                   \
  } while (0)

TEST_F(SettingsFileTest, MissingFileGivesTheDefaults) {
  state.IniFileName = dir.filePath("none.ini");
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditTitle->text(), DefaultMapTitle());
  EXPECT_EQ(board->EditGX1->text(), "128.00");
  EXPECT_EQ(board->EditGX2->text(), "146.00");
  EXPECT_EQ(board->EditGY1->text(), "30.00");
  EXPECT_EQ(board->EditGY2->text(), "46.00");
  EXPECT_EQ(board->EditGH2->text(), "3800");
  EXPECT_EQ(board->EditI2K->text(), "1.2208");
  EXPECT_EQ(board->EditLabelX->text(), "134.00");
  EXPECT_EQ(board->EditLabelY->text(), "32.00");
  EXPECT_TRUE(board->HorizonMap->isChecked());
  EXPECT_TRUE(board->ProfileMap->isChecked());
  EXPECT_TRUE(board->GScale1->isChecked());
  EXPECT_TRUE(board->MScale0->isChecked());
  EXPECT_FALSE(board->Prefecture->isChecked());
  EXPECT_EQ(board->EditMapFile->text(), "");
  // No "Noname.grd" in the current folder: the data file field is emptied.
  EXPECT_EQ(board->EditGrdFile->text(), "");
  EXPECT_EQ(state.DataFileName, "");
  EXPECT_EQ(state.GridSize, 1);
  EXPECT_EQ(state.MeshSize, 0);
  EXPECT_EQ(state.CoastColor, 0u);
  EXPECT_EQ(state.BoundaryColor, 0xA4A0A0u);
  EXPECT_EQ(state.MeshColor, 0xFFFF00u);
  EXPECT_EQ(board->SubColorBt->FontColor(), 0xA4A0A0u);
  EXPECT_EQ(board->MshColorBt->FontColor(), 0xFFFF00u);
  EXPECT_EQ(state.MapLineWidth, 1);
  EXPECT_EQ(board->MapLWBtn->text(), "─幅");
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(state.CategoryMarks[n].Style, n);
    EXPECT_EQ(state.CategoryMarks[n].Size, 3);
    EXPECT_EQ(state.CategoryMarks[n].FillColor, 0xFF0000u);
    EXPECT_EQ(state.CategoryMarks[n].RimColor, 0u);
  }
}

TEST_F(SettingsFileTest, NonameGrdInTheCurrentFolderIsTheDefaultDataFile) {
  WriteFile("Noname.grd", "53394512\r\n");
  state.IniFileName = dir.filePath("none.ini");
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditGrdFile->text(), "Noname.grd");
  EXPECT_EQ(state.DataFileName, "Noname.grd");
}

TEST_F(SettingsFileTest, LatitudesSetTheRatioBeforeTheFileRatioIsApplied) {
  READ("[Map]\r\nGY1=30.00\r\nGY2=40.00\r\nI2K=1.5\r\n");
  EXPECT_EQ(board->EditI2K->text(), "1.5");      // the file's value is shown
  EXPECT_NEAR(state.LatLonRatio, 1.2458, 1e-9);  // set by the latitude change
  // Without a ratio key the reader's default follows the latitudes.
  READ("[Map]\r\nGY1=20.00\r\nGY2=30.00\r\n");
  EXPECT_EQ(board->EditI2K->text(), "1.2208");
  EXPECT_NEAR(state.LatLonRatio, 1.1178, 1e-9);
}

TEST_F(SettingsFileTest, BothViewFlagsOffLeaveTheHorizontalMapOn) {
  READ("[Draw]\r\nHorizonMap=0\r\nProfileMap=0\r\n");
  EXPECT_TRUE(board->HorizonMap->isChecked());
  EXPECT_FALSE(board->ProfileMap->isChecked());
}

TEST_F(SettingsFileTest, PrecisionAndGridLineCodes) {
  READ("[Map]\r\nGridSize=0\r\nMeshSize=3\r\n");
  EXPECT_EQ(state.GridSize, 0);
  EXPECT_TRUE(board->GScale0->isChecked());
  EXPECT_TRUE(board->MScale3->isChecked());
  // A code without a button: the map state holds it, the buttons stay as they were.
  SettingBoard::SetRadioChecked(board->GScale5, true);
  READ("[Map]\r\nGridSize=7\r\nMeshSize=9\r\n");
  EXPECT_EQ(state.GridSize, 7);
  EXPECT_EQ(state.MeshSize, 9);
  EXPECT_TRUE(board->GScale5->isChecked());
  EXPECT_TRUE(board->MScale3->isChecked());
}

TEST_F(SettingsFileTest, MapLineWidthCaption) {
  READ("[Map]\r\nMLW=2\r\n");
  EXPECT_EQ(state.MapLineWidth, 2);
  EXPECT_EQ(board->MapLWBtn->text(), "━幅");
  READ("[Map]\r\nMLW=0x1\r\n");
  EXPECT_EQ(state.MapLineWidth, 1);
  EXPECT_EQ(board->MapLWBtn->text(), "─幅");
}

TEST_F(SettingsFileTest, MissingMapFileKeyKeepsTheCurrentBaseMap) {
  const QString map = WriteFile("japan.mdt", "*H-MAP\r\n*END\r\n");
  READ(Sjis("[DataFile]\r\nMapFile=" + map + "\r\n"));
  EXPECT_EQ(state.MapFileName, map);
  READ("[DataFile]\r\nTitle=x\r\n");
  EXPECT_EQ(board->EditMapFile->text(), map);
  EXPECT_EQ(state.MapFileName, map);
  // A named file that does not exist empties the field and the name.
  READ("[DataFile]\r\nMapFile=/no/such.mdt\r\nGrdFile=/no/such.grd\r\n");
  EXPECT_EQ(board->EditMapFile->text(), "");
  EXPECT_EQ(state.MapFileName, "");
  EXPECT_EQ(board->EditGrdFile->text(), "");
}

TEST_F(SettingsFileTest, BareFileNamesAreFoundBesideTheSettingsFile) {
  // A settings file kept in another folder with its base map and data: the bare names are
  // found there, unless the current folder has a file of that name.
  ASSERT_TRUE(QDir(dir.path()).mkdir("example"));
  WriteFile("example/japan.mdt", "*H-MAP\r\n*END\r\n");
  WriteFile("example/sample.grd", "53394512\r\n");
  WriteFile("sample.grd", "53394512\r\n");  // in the current folder
  state.IniFileName =
      WriteFile("example/Velna.ini", "[DataFile]\r\nMapFile=japan.mdt\r\nGrdFile=sample.grd\r\n");
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditMapFile->text(),
            NativePath(QFileInfo(dir.filePath("example/japan.mdt")).absoluteFilePath()));
  EXPECT_EQ(state.MapFileName, board->EditMapFile->text());
  EXPECT_EQ(board->EditGrdFile->text(), "sample.grd");
  // Missing in both places: the field is emptied as usual.
  state.IniFileName = WriteFile("example/Velna.ini", "[DataFile]\r\nMapFile=none.mdt\r\n");
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditMapFile->text(), "");
}

// A latitude that cannot be read is reported with its conversion error, takes its default,
// and every key after it is still read: stopping there would leave the rest at their start
// values, which the next save would write over the user's settings.
TEST_F(SettingsFileTest, UnreadableLatitudeIsReportedAndTheKeysAfterItAreRead) {
  struct Case {
    QByteArray value;
    QString message;
  };
  const Case cases[] = {
      {"abc", "'abc' は整数ではありません"},
      {"", "'' は整数ではありません"},
      {Sjis("３５.00"), "'３５' は整数ではありません"},  // decoded from Shift-JIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.constData());
    board->SetEditText(board->EditGY1, "31.00");
    board->SetEditText(board->EditGX1, "128.00");
    state.GridSize = 99;
    state.IniFileName = WriteFile("bad.ini", "[Map]\r\nGY2=44.00\r\nGY1=" + c.value +
                                                 "\r\nGX1=130.00\r\nGridSize=5\r\nMLW=2\r\n"
                                                 "SubColor=255\r\n[Mark6]\r\nStyl=0\r\n");
    try {
      ReadIniFile(*board, state);
      ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
      EXPECT_EQ(ErrorMessage(e), c.message);
    }
    EXPECT_EQ(board->EditGY1->text(), "30.00");  // the reader's default
    EXPECT_EQ(board->EditGY2->text(), "44.00");
    EXPECT_EQ(board->EditI2K->text(), "1.2208");  // the ratio key, read after both
    EXPECT_EQ(board->EditGX1->text(), "130.00");
    EXPECT_EQ(state.GridSize, 5);
    EXPECT_TRUE(board->GScale5->isChecked());
    EXPECT_EQ(state.MapLineWidth, 2);
    EXPECT_EQ(state.BoundaryColor, 255u);
    EXPECT_EQ(board->SubColorBt->FontColor(), 255u);  // the board shows what the state holds
    EXPECT_EQ(state.CategoryMarks[6].Style, 0);
  }
  // Both latitudes unreadable: both reported, both at their defaults.
  state.IniFileName = WriteFile("bad2.ini", "[Map]\r\nGY1=x\r\nGY2=y\r\nGX2=141.00\r\n");
  try {
    ReadIniFile(*board, state);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(ErrorMessage(e), "'x' は整数ではありません\n'y' は整数ではありません");
  }
  EXPECT_EQ(board->EditGY1->text(), "30.00");
  EXPECT_EQ(board->EditGY2->text(), "46.00");
  EXPECT_EQ(board->EditGX2->text(), "141.00");
}

// Everything the file stores, set to values that differ from every default.
void FillBoard(SettingBoard& b, MapState& s, const QString& map, const QString& grd) {
  b.SetEditText(b.EditTitle, "日本のスミレ属〜分布");  // U+301C has a Shift-JIS twin
  b.SetEditText(b.EditMapFile, map);
  b.SetEditText(b.EditGrdFile, grd);
  b.ProfileMap->setChecked(false);
  b.SetEditText(b.EditGY1, "33.30");
  b.SetEditText(b.EditGY2, "36.15");
  b.SetEditText(b.EditGX1, "132.45");
  b.SetEditText(b.EditGX2, "140.05");
  b.SetEditText(b.EditGH2, "2500");
  b.SetEditText(b.EditI2K, "1.25");
  b.SetEditText(b.EditLabelX, "133.00");
  b.SetEditText(b.EditLabelY, "36.00");
  b.Prefecture->setChecked(true);
  s.GridSize = 10;
  s.MeshSize = 2;
  s.CoastColor = 0x123456;
  s.BoundaryColor = 0x00FF00;
  s.MeshColor = 0xFFFFFF;
  s.MapLineWidth = 2;
  for (int n = 1; n <= 6; ++n) s.CategoryMarks[n] = {7 - n, n + 1, Colour(0x10101 * n), Colour(n)};
}

TEST_F(SettingsFileTest, RoundTripGivesTheSameBoardAndState) {
  const QString map = WriteFile("地図.mdt", "*END\r\n");
  const QString grd = WriteFile("data.grd", "53394512\r\n");
  FillBoard(*board, state, map, grd);
  state.IniFileName = dir.filePath("round.ini");
  WriteIniFile(*board, state);

  // The keys of a new file, in their fixed order.
  const QList<QByteArray> lines = ReadAll(state.IniFileName).split('\n');
  QList<QByteArray> keys;
  for (QByteArray line : lines) {
    line = line.trimmed();
    if (!line.isEmpty()) keys << (line.startsWith('[') ? line : line.left(line.indexOf('=')));
  }
  QList<QByteArray> expected = {"[DataFile]", "Title",      "MapFile",  "GrdFile",  "[Draw]",
                                "HorizonMap", "ProfileMap", "[Map]",    "GY1",      "GY2",
                                "GX1",        "GX2",        "GH2",      "I2K",      "LabX",
                                "LabY",       "GridSize",   "MeshSize", "MapColor", "SubColor",
                                "MshColor",   "Prefecture", "MLW"};
  for (int n = 1; n <= 6; ++n)
    expected << "[Mark" + QByteArray::number(n) + "]"
             << "Styl"
             << "Size"
             << "bcol"
             << "pcol";
  EXPECT_EQ(keys, expected);

  MapState read;
  SettingBoard fresh(nullptr, read, SharedDialogs{host, open, save, colour});
  read.IniFileName = state.IniFileName;
  ReadIniFile(fresh, read);
  for (const char* name : {"EditMapFile", "EditGrdFile", "EditGY1", "EditGY2", "EditGX1", "EditGX2",
                           "EditGH2", "EditI2K", "EditLabelX", "EditLabelY"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fresh.findChild<QLineEdit*>(name)->text(),
              board->findChild<QLineEdit*>(name)->text());
  }
  EXPECT_EQ(fresh.EditTitle->text(), "日本のスミレ属～分布");  // stored as its Shift-JIS twin
  EXPECT_EQ(read.MapFileName, map);
  EXPECT_EQ(read.DataFileName, grd);
  EXPECT_TRUE(fresh.HorizonMap->isChecked());
  EXPECT_FALSE(fresh.ProfileMap->isChecked());
  EXPECT_TRUE(fresh.Prefecture->isChecked());
  EXPECT_TRUE(fresh.GScale10->isChecked());
  EXPECT_TRUE(fresh.MScale2->isChecked());
  EXPECT_EQ(fresh.MapLWBtn->text(), "━幅");
  EXPECT_EQ(read.GridSize, 10);
  EXPECT_EQ(read.MeshSize, 2);
  EXPECT_EQ(read.CoastColor, 0x123456u);
  EXPECT_EQ(read.BoundaryColor, 0x00FF00u);
  EXPECT_EQ(read.MeshColor, 0xFFFFFFu);
  EXPECT_EQ(fresh.MapColorBt->FontColor(), 0x123456u);
  EXPECT_EQ(read.MapLineWidth, 2);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(read.CategoryMarks[n].Style, state.CategoryMarks[n].Style);
    EXPECT_EQ(read.CategoryMarks[n].Size, state.CategoryMarks[n].Size);
    EXPECT_EQ(read.CategoryMarks[n].FillColor, state.CategoryMarks[n].FillColor);
    EXPECT_EQ(read.CategoryMarks[n].RimColor, state.CategoryMarks[n].RimColor);
  }
}

TEST_F(SettingsFileTest, WritingKeepsOtherLinesAndReplacesValuesInPlace) {
  state.IniFileName = WriteFile("kept.ini", "; my notes\r\n[Map]\r\nGX1=1\r\nOwnKey=7\r\n");
  WriteIniFile(*board, state);
  const QByteArray text = ReadAll(state.IniFileName);
  EXPECT_TRUE(text.startsWith("; my notes\r\n[Map]\r\nGX1=128.00\r\nOwnKey=7\r\n"))
      << text.constData();
}

TEST_F(SettingsFileTest, UnwritableFileGivesTheMessageAndKeepsTheOldFile) {
  // A folder where the file should be.
  const QString folder = dir.filePath("folder.ini");
  ASSERT_TRUE(QDir().mkpath(folder));
  state.IniFileName = folder;
  try {
    WriteIniFile(*board, state);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), folder + " に書き込めません");
  }
  EXPECT_TRUE(QFileInfo(folder).isDir());

  // A file that cannot be replaced: its old text stays whole.
  const QByteArray old = "[Map]\r\nGX1=135.00\r\n";
  const QString locked = WriteFile("locked.ini", old);
#ifdef Q_OS_WIN
  // Windows does not replace a file that carries the read-only attribute.
  const QString native = QDir::toNativeSeparators(locked);
  const QString lock = "attrib +r \"" + native + "\"";
  const QString unlock = "attrib -r \"" + native + "\"";
#else
  const bool root = ::geteuid() == 0;
  const QString lock = root ? "chattr +i '" + locked + "'" : "chmod 555 '" + dir.path() + "'";
  const QString unlock = root ? "chattr -i '" + locked + "'" : "chmod 755 '" + dir.path() + "'";
#endif
  if (std::system(lock.toLocal8Bit().constData()) != 0) GTEST_SKIP() << "cannot lock a file here";
  {
    // Unlocked however the scope is left, so a failed assertion never leaves a locked file.
    ScopeExit unlockAtEnd(
        [&unlock] { EXPECT_EQ(std::system(unlock.toLocal8Bit().constData()), 0); });
    state.IniFileName = locked;
    EXPECT_THROW(WriteIniFile(*board, state), std::runtime_error);
  }
  EXPECT_EQ(ReadAll(locked), old);
}

// Every key written, then the file's rename fails: reported with the file's name, the old
// file whole.
TEST_F(SettingsFileTest, FailedCommitIsReported) {
  const QByteArray old = "[Map]\r\nGX1=135.00\r\n";
  state.IniFileName = WriteFile("commit.ini", old);
  AtomicFileWriter::InjectCommitFault([](const QString&) { return true; });
  QString message;
  try {
    WriteIniFile(*board, state);
  } catch (const std::runtime_error& e) {
    message = QString::fromUtf8(e.what());
  }
  AtomicFileWriter::InjectCommitFault({});
  EXPECT_EQ(message, state.IniFileName + " に書き込めません");
  EXPECT_EQ(ReadAll(state.IniFileName), old);
}

TEST_F(SettingsFileTest, TextShiftJisCannotHoldIsRefusedBeforeWriting) {
  const QByteArray old = "[DataFile]\r\nTitle=old\r\n";
  state.IniFileName = WriteFile("t.ini", old);
  board->SetEditText(board->EditTitle, QString::fromUtf8("分布 \xF0\x9F\x8C\xB8"));  // an emoji
  try {
    WriteIniFile(*board, state);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(state.IniFileName + " に書き込めません"));
  }
  EXPECT_EQ(ReadAll(state.IniFileName), old);
}

// ---- the file's encoding ----

// A UTF-8 file, with or without its byte order mark, reads as UTF-8 and goes back as UTF-8,
// the mark kept; what was not changed goes back byte for byte.
TEST_F(SettingsFileTest, Utf8FilesAreReadAndWrittenAsUtf8) {
  for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(bom.isEmpty() ? "without mark" : "with mark");
    const QByteArray text = bom + QStringLiteral(
                                      "[DataFile]\r\nTitle=植物分布図テスト\r\n"
                                      "[Map]\r\nGX1=131.00\r\n")
                                      .toUtf8();
    state.IniFileName = WriteFile("utf8.ini", text);
    ReadIniFile(*board, state);
    EXPECT_EQ(board->EditTitle->text(), QStringLiteral("植物分布図テスト"));
    EXPECT_EQ(board->EditGX1->text(), "131.00");

    WriteIniFile(*board, state);
    QByteArray written = ReadAll(state.IniFileName);
    EXPECT_TRUE(written.startsWith(text.first(text.indexOf("[Map]")))) << written.constData();
    EXPECT_EQ(written.startsWith("\xEF\xBB\xBF"), !bom.isEmpty());
    EXPECT_EQ(written.count("\xEF\xBB\xBF"), bom.isEmpty() ? 0 : 1);
    EXPECT_TRUE(written.contains("GX1=131.00\r\n"));
    EXPECT_TRUE(written.contains("MLW=1\r\n"));  // added keys end their lines as the file does

    // Characters Shift-JIS has no room for are stored in a UTF-8 file.
    const QString title = QString::fromUtf8("Viola ß \xF0\x9F\x8C\xB8 〜");
    board->SetEditText(board->EditTitle, title);
    WriteIniFile(*board, state);
    written = ReadAll(state.IniFileName);
    EXPECT_TRUE(written.contains("Title=" + title.toUtf8() + "\r\n"));
    board->SetEditText(board->EditTitle, QString());
    ReadIniFile(*board, state);
    EXPECT_EQ(board->EditTitle->text(), title);
  }
}

// A new file is Shift-JIS with CR LF; a UTF-16 file stays UTF-16.
TEST_F(SettingsFileTest, NewFilesAreShiftJisAndUtf16StaysUtf16) {
  state.IniFileName = dir.filePath("new.ini");
  board->SetEditText(board->EditTitle, QStringLiteral("日本のスミレ"));
  WriteIniFile(*board, state);
  const QByteArray written = ReadAll(state.IniFileName);
  EXPECT_TRUE(written.startsWith("[DataFile]\r\nTitle=" + Sjis("日本のスミレ") + "\r\n"));
  EXPECT_EQ(written.count('\n'), written.count("\r\n"));

  QByteArray utf16("\xFF\xFE");
  const QString text = QStringLiteral("[DataFile]\r\nTitle=スミレ\r\n");
  utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  state.IniFileName = WriteFile("utf16.ini", utf16);
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditTitle->text(), QStringLiteral("スミレ"));
  WriteIniFile(*board, state);
  const QByteArray back = ReadAll(state.IniFileName);
  EXPECT_TRUE(back.startsWith(utf16)) << back.toHex().constData();
}

// A Shift-JIS text read and not changed goes back as its own bytes, even where the same
// characters would be encoded otherwise (an NEC-selected IBM extension, here 0xED40, which
// encodes back as 0xFA5C) or do not decode at all.
TEST_F(SettingsFileTest, UnchangedTextsGoBackByteForByte) {
  const QByteArray text =
      "[DataFile]\r\nTitle=\xED\x40\x82\xA0\r\nMapFile=\r\n"
      "[Map]\r\nGX1=  131.00 \r\nLabX=134.00\r\n";
  state.IniFileName = WriteFile("sjis.ini", text);
  ReadIniFile(*board, state);
  ASSERT_EQ(board->EditTitle->text(), QStringLiteral("纊あ"));
  ASSERT_NE(Sjis(QStringLiteral("纊あ")), QByteArray("\xED\x40\x82\xA0"));
  WriteIniFile(*board, state);
  const QByteArray written = ReadAll(state.IniFileName);
  EXPECT_TRUE(written.startsWith("[DataFile]\r\nTitle=\xED\x40\x82\xA0\r\nMapFile=\r\n"))
      << written.toHex().constData();
  EXPECT_TRUE(written.contains("GX1=  131.00 \r\nLabX=134.00\r\n"));
}

// A text the file's encoding cannot hold is named by its field and its character, and
// nothing is written.
TEST_F(SettingsFileTest, UnstorableTextNamesItsFieldAndCharacter) {
  struct Case {
    QLineEdit* SettingBoard::*Edit;
    QString Value;
    QString Field;
    QString Character;
    QString Code;
  };
  const Case cases[] = {
      {&SettingBoard::EditTitle, QStringLiteral("Straße"), "分布図標題", "ß", "U+00DF"},
      {&SettingBoard::EditTitle, QString::fromUtf8("分布 \xF0\x9F\x8C\xB8"), "分布図標題",
       QString::fromUtf8("\xF0\x9F\x8C\xB8"), "U+1F338"},
      {&SettingBoard::EditLabelY, QStringLiteral("35.00€"), "凡例位置の緯度", "€", "U+20AC"},
  };
  const QByteArray old = "[DataFile]\r\nTitle=old\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code.toStdString());
    state.IniFileName = WriteFile("t.ini", old);
    ReadIniFile(*board, state);
    QLineEdit* edit = board->*c.Edit;
    edit->setText(c.Value);
    try {
      WriteIniFile(*board, state);
      ADD_FAILURE() << "no error";
    } catch (const UnstorableSetting& e) {
      EXPECT_EQ(e.Field, edit);
      EXPECT_EQ(e.FieldName, c.Field);
      EXPECT_EQ(e.Character, c.Character);
      EXPECT_EQ(QString::fromUtf8(e.what()), state.IniFileName + " に書き込めません\n「" + c.Field +
                                                 "」の文字「" + c.Character + "」(" + c.Code +
                                                 ") は Shift-JIS で表せません");
    }
    EXPECT_EQ(ReadAll(state.IniFileName), old);
  }
}

TEST_F(SettingsFileTest, DamagedFilesNeverCrash) {
  QByteArray garbage;
  for (int i = 0; i < 4096; ++i) garbage.append(char((i * 7919 + 13) % 256));
  QByteArray longValue = "[DataFile]\r\nTitle=" + QByteArray(5000, 'x') + "\r\n[Map]\r\nGX1=1\r\n";
  struct Case {
    const char* name;
    QByteArray text;
    bool writable = true;  // written back as read
  };
  const Case cases[] = {
      {"binary garbage", garbage},
      {"NUL bytes", QByteArray("[Map]\0GX1=1\r\nGX2=\0\0\r\n", 21)},
      // Undecodable bytes are shown as U+FFFD; the title unchanged goes back as its bytes.
      {"invalid Shift-JIS", "[DataFile]\r\nTitle=\x81\x20\xFF\xFE\x82\r\n"},
      {"long value", longValue},
      {"duplicates", "[Map]\r\nGX1=131.00\r\nGX1=999\r\n[map]\r\nGX2=141.00\r\n[Map]\r\nGX2=1\r\n"},
      {"no final line break", "[Map]\r\nGX1=131.00"},
      {"bare LF and CR", "[Map]\nGX1=131.00\rGX2=141.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.IniFileName = WriteFile("damaged.ini", c.text);
    try {
      ReadIniFile(*board, state);
    } catch (const ConvertError&) {
      // only a latitude may stop reading
    }
    if (c.writable) {
      EXPECT_NO_THROW(WriteIniFile(*board, state));
    } else {
      EXPECT_THROW(WriteIniFile(*board, state), std::runtime_error);
      EXPECT_EQ(ReadAll(state.IniFileName), c.text);
    }
  }
  // Spot checks of how the pieces read.
  state.IniFileName = WriteFile("d.ini", longValue);
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditTitle->text(), QString(2047, u'x'));
  state.IniFileName = WriteFile("d.ini", cases[4].text);
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditGX1->text(), "131.00");
  // Only the first section of a name is looked at.
  EXPECT_EQ(board->EditGX2->text(), "146.00");
  state.IniFileName = WriteFile("d.ini", cases[5].text);
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditGX1->text(), "131.00");
  state.IniFileName = WriteFile("d.ini", cases[2].text);
  ReadIniFile(*board, state);
  EXPECT_TRUE(board->EditTitle->text().contains(QChar(0xFFFD)));
  WriteIniFile(*board, state);
  EXPECT_TRUE(ReadAll(state.IniFileName).startsWith(cases[2].text));
  // Changed, the replacement character is a character Shift-JIS cannot hold.
  board->SetEditText(board->EditTitle, board->EditTitle->text() + u'x');
  EXPECT_THROW(WriteIniFile(*board, state), UnstorableSetting);

  // A folder named as the settings file reads as all defaults.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("dir.ini")));
  board->SetEditText(board->EditGX1, "1.00");
  state.IniFileName = dir.filePath("dir.ini");
  ReadIniFile(*board, state);
  EXPECT_EQ(board->EditGX1->text(), "128.00");
}

// ---- the settings commands ----

TEST_F(SettingsFileTest, OpenCommandReadsTheChosenFileOrFallsBackToVelnaIni) {
  const QString chosen = WriteFile("chosen.ini", "[Map]\r\nGX1=131.00\r\n");
  host.OpenAnswers.push_back(chosen);
  board->hide();
  OpenIniFileItemClick(*board);
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].FilterIndex, 1);
  EXPECT_EQ(host.OpenAsked[0].FileName, "*.ini");
  EXPECT_FALSE(host.OpenAsked[0].InitialDir.isEmpty());
  EXPECT_EQ(state.IniFileName, chosen);
  EXPECT_EQ(board->EditIniFile->text(), chosen);
  EXPECT_EQ(board->EditGX1->text(), "131.00");
  EXPECT_FALSE(board->isHidden());
  EXPECT_EQ(open.InitialDir, dir.path());  // the field's change handling moved it

  host.OpenAnswers.push_back(std::nullopt);  // cancelled
  OpenIniFileItemClick(*board);
  EXPECT_EQ(board->EditIniFile->text(), "Velna.ini");
  EXPECT_EQ(state.IniFileName, "Velna.ini");
}

TEST_F(SettingsFileTest, SaveCommandWritesTheChosenFileAndKeepsTheCurrentOne) {
  state.IniFileName = "current.ini";
  const QString target = dir.filePath("saved.ini");
  host.SaveAnswers.push_back(target);
  SaveIniFileItemClick(*board);
  ASSERT_EQ(host.SaveAsked.size(), 1u);
  EXPECT_EQ(host.SaveAsked[0].FilterIndex, 1);
  EXPECT_EQ(host.SaveAsked[0].FileName, "Velna-.ini");
  EXPECT_TRUE(ReadAll(target).contains("GX1=128.00"));
  EXPECT_EQ(state.IniFileName, "current.ini");
  // A failed save reports and still keeps the current name.
  host.SaveAnswers.push_back(dir.filePath("no/such/folder/x.ini"));
  EXPECT_THROW(SaveIniFileItemClick(*board), std::runtime_error);
  EXPECT_EQ(state.IniFileName, "current.ini");
}

TEST_F(SettingsFileTest, TypingASettingsFileName) {
  const QString other = WriteFile("other.ini", "[Map]\r\nGX2=145.00\r\n");
  board->hide();
  board->EditIniFile->setText(other);  // as typed: through the handler wrapper
  EXPECT_EQ(state.IniFileName, other);
  EXPECT_EQ(board->EditGX2->text(), "145.00");
  EXPECT_FALSE(board->isHidden());
  board->EditIniFile->setText(dir.filePath("missing.ini"));
  EXPECT_EQ(board->EditIniFile->text(), "Velna.ini");
  EXPECT_EQ(state.IniFileName, "Velna.ini");
  EXPECT_TRUE(host.Errors.isEmpty());
}

}  // namespace
}  // namespace velna
