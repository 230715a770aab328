#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <csignal>

namespace velna {
namespace {

// A settings file as people leave them: a comment, odd spacing, CP932 text, Windows line
// endings in one part and Unix ones in another, duplicates, a key outside any section and a
// last line without line break.
const QByteArray kFixture = QByteArrayLiteral(
    "orphan=1\r\n"
    "; Velna settings\r\n"
    "[DataFile]\r\n"
    "Title=\x95\xaa\x95\x7a\x90\x7d\r\n"  // 分布図
    "  MapFile  =  /x/map.mdt  \r\n"
    "GrdFile=\r\n"
    "\r\n"
    "[ draw ]\r\n"
    "HorizonMap=0\r\n"
    "horizonmap=1\r\n"
    "\r\n"
    "; the map\r\n"
    "[Map]\n"
    "GY1=30.00\n"
    "MapColor=0x1\n"
    "SubColor=12abc\n"
    "MshColor=-5\n"
    "MLW=\t7 \n"
    "Big=0xFFFFFFFF\n"
    "Over=0x100000000\n"
    "Neg=-0x10\n"
    "Plus=+4\n"
    "Empty=\n"
    "NoEquals\n"
    "[DataFile]\n"
    "Title=second\n"
    "Extra=only here\n"
    "[Mark1]\n"
    "Styl=3");

class ProfileFileTest : public testing::Test {
 protected:
  QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("Velna.ini")) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }

  QTemporaryDir dir_;
};

TEST_F(ProfileFileTest, ReadsStrings) {
  const ProfileFile ini(Write(kFixture));
  struct Case {
    const char* section;
    const char* key;
    QByteArray value;
  };
  const Case cases[] = {
      {"DataFile", "Title", QByteArray("\x95\xaa\x95\x7a\x90\x7d")},
      {"DATAFILE", "title", QByteArray("\x95\xaa\x95\x7a\x90\x7d")},
      {"DataFile", "MapFile", "/x/map.mdt"},  // blanks around key and value dropped
      {" DataFile ", " MapFile ", "/x/map.mdt"},
      {"DataFile", "GrdFile", ""},     // present but empty: not the default
      {"DataFile", "Extra", "<def>"},  // only the first section of a name counts
      {"Draw", "HorizonMap", "0"},     // only the first key of a name counts
      {"Map", "GY1", "30.00"},         // LF lines
      {"Map", "MLW", "7"},
      {"Map", "NoEquals", "<def>"},
      {"Map", "Title", "<def>"},  // keys belong to their own section
      {"Mark1", "Styl", "3"},     // the last line without line break
      {"Mark2", "Styl", "<def>"},
      {"", "orphan", "<def>"},  // before any section: never found
      {"; Velna settings", "x", "<def>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.value);
  }
}

TEST_F(ProfileFileTest, ReadsIntegersAndFlags) {
  const ProfileFile ini(Write(kFixture));
  struct Case {
    const char* section;
    const char* key;
    int value;
  };
  const Case cases[] = {
      {"Map", "MapColor", 1},   // 0x hex
      {"Map", "SubColor", 99},  // not an integer: the default, not the leading digits
      {"Map", "MshColor", -5},   {"Map", "MLW", 7},
      {"Map", "Big", -1},   // 32 bits of hex wrap as the colour fields expect
      {"Map", "Over", 99},  // more than 32 bits
      {"Map", "Neg", 99},        {"Map", "Plus", 4},
      {"Map", "Empty", 99},      {"Map", "GY1", 99},
      {"Map", "Missing", 99},    {"Nowhere", "MLW", 99},
      {"Draw", "HorizonMap", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ReadInteger(c.section, c.key, 99), c.value);
  }
  EXPECT_FALSE(ini.ReadBool("Draw", "HorizonMap", true));
  EXPECT_TRUE(ini.ReadBool("Map", "MLW", false));
  EXPECT_TRUE(ini.ReadBool("Map", "SubColor", true));
  EXPECT_FALSE(ini.ReadBool("Map", "SubColor", false));
}

TEST_F(ProfileFileTest, LongValuesAreCutAt2047BytesOnACharacterBoundary) {
  const QByteArray ascii(3000, 'a');
  QByteArray kanji(2046, 'b');
  kanji += "\x82\xa0\x82\xa0";  // a double-byte character across the limit
  const ProfileFile ini(Write("[S]\nA=" + ascii + "\nK=" + kanji + "\n"));
  EXPECT_EQ(ini.ReadString("S", "A", ""), ascii.first(2047));
  EXPECT_EQ(ini.ReadString("S", "K", ""), kanji.first(2046));
}

TEST_F(ProfileFileTest, CaseFoldingLeavesDoubleByteCharactersAlone) {
  // 0x83 0x41 and 0x83 0x61 are different katakana although "A" and "a" fold together.
  const ProfileFile ini(Write("[\x83\x41]\r\nk=1\r\n[S]\r\n\x83\x41=2\r\n"));
  EXPECT_EQ(ini.ReadString("\x83\x41", "K", ""), "1");
  EXPECT_EQ(ini.ReadString("\x83\x61", "k", "none"), "none");
  EXPECT_EQ(ini.ReadString("s", "\x83\x61", "none"), "none");
  EXPECT_EQ(ini.ReadString("s", "\x83\x41", "none"), "2");
}

// A UTF-8 file is read by UTF-8's rules: a byte that would lead a CP932 character (0x9F of
// "ß") does not hide the "]" after it, and a long value is cut before a character, not in it.
// Broken UTF-16 is kept as bytes.
TEST_F(ProfileFileTest, Utf8FilesAreReadByUtf8Rules) {
  QByteArray longValue(2046, 'b');
  longValue += "\xE6\x97\xA5";  // 日 across the limit
  const QByteArray text = "[\xC3\x9F]\r\nk=\xE5\x80\xA4\r\n[S]\r\nL=" + longValue + "\r\n";
  ProfileFile ini(Write(text));
  EXPECT_EQ(ini.Kind(), (TextKind{TextEncoding::Utf8, false}));
  EXPECT_EQ(ini.ReadText("\xC3\x9F", "k", "none"), QStringLiteral("値"));
  EXPECT_EQ(ini.ReadString("S", "L", ""), longValue.first(2046));
  EXPECT_EQ(ini.SetText("S", "T", QStringLiteral("Straße")), -1);
  EXPECT_EQ(ini.SetText("S", "k", QString::fromUtf8("\xF0\x9F\x8C\xB8")), -1);
  EXPECT_TRUE(ini.Flush());
  EXPECT_TRUE(Read(ini.Path())
                  .contains("T=Stra\xC3\x9F"
                            "e\r\n"));

  // Shift-JIS has no ß: its position is reported and nothing is set.
  ProfileFile sjis(Write("[S]\r\nT=x\r\n", QStringLiteral("sjis.ini")));
  EXPECT_EQ(sjis.SetText("S", "T", QStringLiteral("Straße")), 4);
  EXPECT_EQ(sjis.ReadString("S", "T", ""), "x");

  const QByteArray brokenUtf16("\xFF\xFE[\x00S\x00]", 7);  // an odd byte at the end
  ProfileFile broken(Write(brokenUtf16, QStringLiteral("utf16.ini")));
  EXPECT_EQ(broken.Kind().Encoding, TextEncoding::Cp932);
  EXPECT_EQ(broken.Text(), brokenUtf16);
}

TEST_F(ProfileFileTest, WritesChangeOnlyTheirOwnLine) {
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    QByteArray before;  // the part of kFixture replaced ...
    QByteArray after;   // ... by this
  };
  const Case cases[] = {
      {"existing key keeps its spelling and spacing", "datafile", "MAPFILE", "/y/new.mdt",
       "  MapFile  =  /x/map.mdt  \r\n", "  MapFile  =  /y/new.mdt\r\n"},
      {"empty value filled", "DataFile", "GrdFile", "Noname.grd", "GrdFile=\r\n",
       "GrdFile=Noname.grd\r\n"},
      {"first of duplicate keys", "Draw", "HORIZONMAP", "1", "HorizonMap=0\r\n",
       "HorizonMap=1\r\n"},
      {"new key after the section's last key, before blank and comment lines", "Draw", "ProfileMap",
       "1", "horizonmap=1\r\n", "horizonmap=1\r\nProfileMap=1\r\n"},
      {"new key in the last section without final line break", "Mark1", "Size", "4", "Styl=3",
       "Styl=3\r\nSize=4\r\n"},
      {"new section at the end", "Mark2", "Styl", "2", "Styl=3", "Styl=3\r\n[Mark2]\r\nStyl=2\r\n"},
      {"value to empty", "Map", "GY1", "", "GY1=30.00\n", "GY1=\n"},
      {"line breaks in a value become blanks", "Map", "GY1", "a\r\nb", "GY1=30.00\n", "GY1=a  b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(kFixture);
    ProfileFile ini(path);
    ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
    QByteArray expected = kFixture;
    ASSERT_EQ(expected.count(c.before), 1);
    expected.replace(c.before, c.after);
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(ini.Text(), expected);
    QByteArray value(c.value);
    value.replace('\r', ' ').replace('\n', ' ');
    EXPECT_EQ(ProfileFile(path).ReadString(c.section, c.key, "<def>"), value.trimmed());
  }
}

TEST_F(ProfileFileTest, NewLinesFollowTheFile) {
  struct Case {
    const char* name;
    QByteArray before;
    QByteArray after;
  };
  const Case cases[] = {
      {"new file", "", "[S]\r\nK=V\r\n"},
      {"LF file", "[A]\nx=1\n", "[A]\nx=1\n[S]\nK=V\n"},
      {"section without keys", "[S]\n\n[T]\n", "[S]\nK=V\n\n[T]\n"},
      {"comment only, no line break", "; c", "; c\r\n[S]\r\nK=V\r\n"},
      {"last line ends in a lone CR", "[S]\r", "[S]\r\nK=V\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(c.before);
    ASSERT_TRUE(ProfileFile(path).WriteString("S", "K", "V"));
    EXPECT_EQ(Read(path), c.after);
  }
  // A file that does not exist yet is created.
  const QString fresh = dir_.filePath(QStringLiteral("new.ini"));
  ProfileFile ini(fresh);
  EXPECT_TRUE(ini.WriteInteger("Map", "MLW", 2));
  EXPECT_TRUE(ini.WriteBool("Draw", "HorizonMap", true));
  EXPECT_TRUE(ini.WriteInteger("Map", "GridSize", -3));
  EXPECT_EQ(Read(fresh), "[Map]\r\nMLW=2\r\nGridSize=-3\r\n[Draw]\r\nHorizonMap=1\r\n");
}

TEST_F(ProfileFileTest, SetStringWritesOnlyAtFlush) {
  const QString path = Write(kFixture);
  ProfileFile ini(path);
  ini.SetString("Map", "GY1", "31.00");
  ini.SetString("Map", "GY2", "46.00");
  EXPECT_EQ(Read(path), kFixture);
  EXPECT_EQ(ini.ReadString("Map", "GY1", ""), "31.00");
  ASSERT_TRUE(ini.Flush());
  EXPECT_EQ(Read(path), ini.Text());
  EXPECT_EQ(ProfileFile(path).ReadString("Map", "GY2", ""), "46.00");
}

TEST_F(ProfileFileTest, AFailedWriteReportsFalse) {
  // The folder of the file is a file.
  const QString notAFolder = Write("x", QStringLiteral("plain"));
  ProfileFile below(notAFolder + QStringLiteral("/Velna.ini"));
  EXPECT_FALSE(below.WriteString("S", "K", "V"));
  EXPECT_EQ(below.ReadString("S", "K", ""), "V");  // the text in memory has it
  EXPECT_EQ(Read(notAFolder), "x");

  // A folder given as the file: read as empty, never written.
  const QString folder = dir_.filePath(QStringLiteral("folder.ini"));
  ASSERT_TRUE(QDir().mkdir(folder));
  ProfileFile dirIni(folder);
  EXPECT_EQ(dirIni.ReadString("S", "K", "def"), "def");
  EXPECT_FALSE(dirIni.WriteString("S", "K", "V"));
  EXPECT_TRUE(QFileInfo(folder).isDir());

  // No name at all.
  EXPECT_FALSE(ProfileFile(QString()).WriteString("S", "K", "V"));
}

TEST_F(ProfileFileTest, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
  // Files may grow to 4 KB only: writing the temporary file fails half way (the process
  // ignores the signal and sees the error), as on a full disk.
#ifdef Q_OS_WIN
  GTEST_SKIP() << "Windows has no file size limit per process to make a write fail midway";
#else
  const QString path = Write(kFixture);
  ProfileFile ini(path);
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = ini.WriteString("DataFile", "Title", QByteArray(8000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(Read(path), kFixture);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("Velna.ini")});
#endif
}

TEST_F(ProfileFileTest, ProtectedFilesAreNotReplaced) {
#ifndef Q_OS_WIN
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
#endif
  const QString readOnly = Write(kFixture, QStringLiteral("ro.ini"));
  QFile::setPermissions(readOnly, QFile::ReadOwner);
  EXPECT_FALSE(ProfileFile(readOnly).WriteString("Map", "GY1", "0"));
  EXPECT_EQ(Read(readOnly), kFixture);

  // A file that cannot be read reads as empty, and is not written over with nothing else.
#ifdef Q_OS_WIN
  GTEST_SKIP() << "Windows has no attribute that makes a file unreadable to its owner";
#endif
  const QString writeOnly = Write(kFixture, QStringLiteral("wo.ini"));
  QFile::setPermissions(writeOnly, QFile::WriteOwner);
  ProfileFile ini(writeOnly);
  EXPECT_EQ(ini.ReadString("Map", "GY1", "def"), "def");
  EXPECT_FALSE(ini.WriteString("Map", "GY1", "0"));
  QFile::setPermissions(writeOnly, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(Read(writeOnly), kFixture);
}

TEST_F(ProfileFileTest, BinaryGarbageReadsAndWrites) {
  QRandomGenerator random(2047);
  for (int round = 0; round < 20; ++round) {
    QByteArray bytes(1 + static_cast<int>(random.bounded(20000)), '\0');
    for (char& b : bytes) {
      const quint32 r = random.bounded(16);
      // Plenty of the bytes the reader cares about.
      b = r == 0   ? '\n'
          : r == 1 ? '['
          : r == 2 ? ']'
          : r == 3 ? '='
          : r == 4 ? '\0'
                   : static_cast<char>(random.bounded(256));
    }
    const QString path = Write(bytes);
    ProfileFile ini(path);
    ini.ReadString("Map", "GY1", "");
    ini.ReadInteger("Map", "MLW", 1);
    ASSERT_TRUE(ini.WriteString("Map", "GY1", "35.30"));
    ASSERT_TRUE(ini.WriteString("DataFile", "Title", "t"));
    const ProfileFile back(path);
    EXPECT_EQ(back.ReadString("Map", "GY1", ""), "35.30");
    EXPECT_EQ(back.ReadString("DataFile", "Title", ""), "t");
  }
  // A huge line without any line break.
  const QString path = Write(QByteArray(1 << 20, '\0'));
  ProfileFile big(path);
  EXPECT_EQ(big.ReadString("S", "K", "def"), "def");
  EXPECT_TRUE(big.WriteString("S", "K", "V"));
  EXPECT_EQ(Read(path), QByteArray(1 << 20, '\0') + "\r\n[S]\r\nK=V\r\n");
}

}  // namespace
}  // namespace velna
