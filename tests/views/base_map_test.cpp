#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "chart/series.h"
#include "platform/convert.h"
#include "platform/text_encoding.h"
#include "views/base_map.h"
#include "views_fixture.h"

namespace velna {
namespace {

constexpr Colour Coast = 0x000001;
constexpr Colour Boundary = 0xA0A0A4;

// The points of a map-line series as text: "(x,y)" per point, "-" per null point, and with
// colours "(x,y)c" where c is "C" for the coast colour, "B" for the boundary colour.
std::string Dump(const LineSeries& series, bool colours = false) {
  std::string out;
  for (std::size_t i = 0; i < series.Count(); ++i) {
    if (!out.empty()) out += ' ';
    if (series.IsNull(i)) {
      out += '-';
      continue;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.8g,%.8g)", series.X(i), series.Y(i));
    out += buf;
    if (colours)
      out += series.PointColor(i) == Coast ? "C" : series.PointColor(i) == Boundary ? "B" : "?";
  }
  return out;
}

struct Views {
  bool horizon = true;
  bool profile = true;
  bool prefecture = true;
};

class BaseMapTest : public ::testing::Test {
 protected:
  BaseMapTest()
      : h0(QStringLiteral("SeriesH0")),
        w0(QStringLiteral("SeriesW0")),
        s0(QStringLiteral("SeriesS0")) {
    state.CoastColor = Coast;
    state.BoundaryColor = Boundary;
    state.MapLineWidth = 2;
  }

  // Writes the bytes (CP932) to a file of the temporary folder.
  QString Write(const std::string& bytes) {
    const QString path = dir.filePath(QStringLiteral("map.mdt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
  }

  void Draw(const std::string& bytes, Views v = {}) {
    DrawMapLines(Write(bytes), v.horizon, v.profile, v.prefecture, state, h0, w0, s0);
  }

  QTemporaryDir dir;
  MapState state;
  LineSeries h0, w0, s0;
};

TEST_F(BaseMapTest, CoastAndBoundaryJoinedInOnePass) {
  const std::string file =
      "*H-MAP\n135,35\n136,36\n137,37\n*G-MAP\n138,38\n139,39\n*WE-PROF\n*SN-PROF\n*END\n";
  Draw(file);
  EXPECT_EQ(Dump(h0, true), "(135,35)C (136,36)C (137,37)C (138,38)B (139,39)B");
  EXPECT_EQ(w0.Count(), 0u);
  EXPECT_EQ(s0.Count(), 0u);
  EXPECT_TRUE(h0.PenMask);
  EXPECT_EQ(h0.PenWidth, 2);

  Draw(file, {.prefecture = false});
  EXPECT_EQ(Dump(h0), "(135,35) (136,36) (137,37)");

  // The map alone: the profile sections are outside any section then.
  Draw(file, {.profile = false});
  EXPECT_EQ(h0.Count(), 5u);
  Draw(file, {.horizon = false});
  EXPECT_EQ(h0.Count(), 0u);
}

TEST_F(BaseMapTest, SectionsOutOfOrder) {
  // The boundaries come first: the coast-line marker ends them and is lost.
  Draw("*G-MAP\n138,38\n139,39\n*H-MAP\n135,35\n*END\n");
  EXPECT_EQ(Dump(h0, true), "(138,38)B (139,39)B");

  // A profile section ended by a marker of an earlier section: that section is passed over;
  // a later marker on its own line is found again.
  Draw("*H-MAP\n135,35\n*WE-PROF\n135,100\n*G-MAP\n138,38\n*SN-PROF\n35,100\n*END\n");
  EXPECT_EQ(Dump(h0), "(135,35)");
  EXPECT_EQ(Dump(w0), "(135,100)");
  EXPECT_EQ(Dump(s0), "(100,35)");

  // Another star line ends a section; outside a section it is ignored.
  Draw("*COMMENT\n*H-MAP\n135,35\n*NOTE\n136,36\n*G-MAP\n138,38\n");
  EXPECT_EQ(Dump(h0), "(135,35) (138,38)");
}

TEST_F(BaseMapTest, EndMarkerOnlyLookedForWithTheProfiles) {
  const std::string file = "*WE-PROF\n135,100\n*END\n*H-MAP\n135,35\n136,36\n";
  Draw(file, {.profile = false});
  EXPECT_EQ(Dump(h0), "(135,35) (136,36)");
  Draw(file);
  EXPECT_EQ(Dump(h0), "");
  EXPECT_EQ(Dump(w0), "(135,100)");
}

TEST_F(BaseMapTest, SteppedProfiles) {
  Draw("*WE-PROF\n135,100\n136,300\n;\n137,200\n*END\n");
  EXPECT_EQ(Dump(w0, true), "(135,100)C (136,100)C (136,300)C - (137,300)C (137,200)C");
  EXPECT_TRUE(w0.PenMask);
  EXPECT_EQ(w0.PenWidth, 2);

  // A zero line breaks the outline and forgets the elevation.
  Draw("*WE-PROF\n135,100\n0,0\n137,200\n*END\n");
  EXPECT_EQ(Dump(w0), "(135,100) - (137,200)");

  // Beside the map the south-north outline is turned: elevation as x, latitude as y.
  const std::string sn = "*SN-PROF\n35,100\n36,300\n*END\n";
  Draw(sn);
  EXPECT_EQ(Dump(s0), "(100,35) (100,36) (300,36)");
  Draw(sn, {.horizon = false});
  EXPECT_EQ(Dump(s0), "(35,100) (36,100) (36,300)");

  // An elevation of -1 m or less is not carried into a step; the level is single precision.
  Draw("*WE-PROF\n135,-1\n136,300.1\n137,5\n*END\n");
  EXPECT_EQ(Dump(w0), "(135,-1) (136,300.1) (137,300.10001) (137,5)");
}

TEST_F(BaseMapTest, PairsAndSeparators) {
  // b is read from at most 8 bytes after the comma; blanks around numbers are allowed.
  Draw("*H-MAP\n135.25,35.123456789\n 136 , 36 \n*END\n");
  EXPECT_EQ(Dump(h0), "(135.25,35.12345) (136,36)");

  // Without a usable comma the last pair is repeated; before any pair the line is passed
  // over. Empty lines (also CRLF ones) are passed over.
  Draw("*H-MAP\r\n,5\r\nabc\r\n\r\n135,35\r\n\r\nxyz\r\n136,36\r\n");
  EXPECT_EQ(Dump(h0), "(135,35) (135,35) (136,36)");

  // A separator breaks the line; the line after it is read in its place, even a marker.
  Draw("*H-MAP\n135,35\n;\n136,36\n;\n*G-MAP\n138,38\n");
  EXPECT_EQ(Dump(h0), "(135,35) - (136,36) - (138,38)");

  // A separator before a marker outside a section hides nothing: the marker is tested.
  Draw(";comment\n*H-MAP\n135,35\n");
  EXPECT_EQ(Dump(h0), "(135,35)");
}

TEST_F(BaseMapTest, NumberThatDoesNotConvertKeepsThePointsRead) {
  EXPECT_THROW(Draw("*H-MAP\n135,35\n135.5,35.2,extra\n136,36\n"), ConvertError);
  EXPECT_EQ(Dump(h0), "(135,35)");
  try {
    Draw("*H-MAP\n135,35\n135.5,35.2,extra\n");
  } catch (const ConvertError& e) {
    EXPECT_EQ(e.Text(), "35.2,ext");
  }
  EXPECT_THROW(Draw("*WE-PROF\n135,\n"), ConvertError);  // nothing after the comma
  EXPECT_THROW(Draw("*H-MAP\nabc,35\n"), ConvertError);
}

TEST_F(BaseMapTest, UnusualFiles) {
  // Cut off by the end of the file, no final line end.
  Draw("*H-MAP\n135,35\n136,36");
  EXPECT_EQ(Dump(h0), "(135,35) (136,36)");
  Draw("*H-MAP\n135,35\n;");
  EXPECT_EQ(Dump(h0), "(135,35) -");
  Draw("");
  EXPECT_EQ(h0.Count(), 0u);

  // CP932 text and binary bytes outside any section are passed over.
  std::string junk = "\x82\xa0\x8a\x43\x8a\xdd\x90\xfc\n";
  junk += std::string("\0\xff\xfe\x01\n", 5);
  junk += "*H-MAP\n135,35\n";
  Draw(junk);
  EXPECT_EQ(Dump(h0), "(135,35)");

  // Binary bytes inside a section fail as a number, never crash.
  std::string binary = "*H-MAP\n135,35\n";
  binary += std::string("\0,\x80\x81\n", 5);
  EXPECT_THROW(Draw(binary), ConvertError);
  EXPECT_EQ(Dump(h0), "(135,35)");
}

TEST_F(BaseMapTest, FileThatCannotBeOpened) {
  h0.AddXY(1, 2, 0);
  const QString missing = dir.filePath(QStringLiteral("none.mdt"));
  try {
    DrawMapLines(missing, true, true, true, state, h0, w0, s0);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), missing + QStringLiteral(" を開けません"));
  }
  EXPECT_EQ(h0.Count(), 0u);  // emptied first
  EXPECT_THROW(DrawMapLines(dir.path(), true, true, true, state, h0, w0, s0), std::runtime_error);
}

// The same base map as UTF-8 (with a byte order mark), UTF-16 or with CR-only line ends.
TEST_F(BaseMapTest, EncodingsAndLineEnds) {
  const QString text = QStringLiteral(
      "; 海岸線\r\n*H-MAP\r\n135,35\r\n136,36\r\n*WE-PROF\r\n135,100\r\n"
      "136,300\r\n*END\r\n");
  QString crOnly = text;
  crOnly.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  const QByteArray files[] = {
      EncodeText(crOnly, {TextEncoding::Cp932, false}),
      EncodeText(text, {TextEncoding::Utf8, true}),
      EncodeText(text, {TextEncoding::Utf16Le, true}),
      EncodeText(crOnly, {TextEncoding::Utf16Be, true}),
  };
  for (const QByteArray& bytes : files) {
    SCOPED_TRACE(bytes.left(8).toHex().toStdString());
    Draw(bytes.toStdString());
    EXPECT_EQ(Dump(h0), "(135,35) (136,36)");
    EXPECT_EQ(Dump(w0), "(135,100) (136,100) (136,300)");
  }
}

#ifdef Q_OS_UNIX
TEST_F(BaseMapTest, NonRegularFilesAreRefused) {
  const QString fifo = dir.filePath(QStringLiteral("fifo.mdt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& name : {fifo, QStringLiteral("/dev/zero")}) {
    h0.AddXY(1, 2, 0);
    try {
      DrawMapLines(name, true, true, true, state, h0, w0, s0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                name + QStringLiteral(" は通常のファイルではありません"));
    }
    EXPECT_EQ(h0.Count(), 0u);
  }
}
#endif

TEST(MapViewsDrawMapLines, FillsTheViewsSeries) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("m.mdt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("*H-MAP\n135,35\n*WE-PROF\n135,100\n*SN-PROF\n35,200\n*END\n");
  file.close();
  MapState state = testing::DefaultState(3);
  testing::Sheet s(state);
  s.views->DrawMapLines(path, true, true, true, state);
  EXPECT_EQ(Dump(*s.views->SeriesH0), "(135,35)");
  EXPECT_EQ(Dump(*s.views->SeriesW0), "(135,100)");
  EXPECT_EQ(Dump(*s.views->SeriesS0), "(200,35)");
  s.views->ClearMapLines();
  EXPECT_EQ(s.views->SeriesH0->Count() + s.views->SeriesW0->Count() + s.views->SeriesS0->Count(),
            0u);
}

}  // namespace
}  // namespace velna
