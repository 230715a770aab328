#include "export/figure_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "chart/chart.h"
#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "emf_check.h"
#include "emf_reader.h"
#include "platform/dialog_host.h"
#include "platform/guard.h"
#include "platform/progress.h"
#include "views/map_views.h"

namespace velna {
namespace {

using testing::EmfReader;
using testing::EmfRecord;

// The bundled example built as the main window builds it: layout, grid lines, base map and
// the sample records.
struct Figure {
  explicit Figure(int viewSet) : area(new QScrollArea), sheet(new QWidget) {
    area->setWidget(sheet);
    area->resize(792, 581);
    state.LonWest = 128;
    state.LonEast = 146;
    state.LatSouth = 30;
    state.LatNorth = 46;
    state.HeightMax = 3800;
    state.LatLonRatio = 1.2208;
    state.ViewSet = viewSet;
    state.Magnification = 1;
    state.FitToWidth = true;
    state.GridSize = 10;
    state.MeshSize = 1;
    state.MeshColor = 0xFFFF00;
    state.BoundaryColor = 0xA0A0A4;
    state.MapLineWidth = 1;
    // The example's six marks: circle, triangle, square, diamond, down triangle, diagonal cross.
    const int styles[] = {1, 2, 0, 7, 3, 5};
    for (int k = 1; k <= MaxCategories; ++k) {
      state.CategoryMarks[k].Style = styles[k - 1];
      state.CategoryMarks[k].Size = 4;
    }
    views = std::make_unique<MapViews>(sheet, area.get(), state);
    views->FillCategoryTable(categories);
    views->ReplaceMaps(state, QSize(792, 600), QStringLiteral("日本の植物分布"));
    views->SetGridType(state);
    views->DrawMapLines(QStringLiteral(VELNA_EXAMPLES "/japan.mdt"), true, true, false, state);
    ClearDotMaps(state, categories);
    state.DataFileName = QStringLiteral(VELNA_EXAMPLES "/sample.grd");
    LoadDataFile(store, state.DataFileName, true);
    PlotOnMap(store, state, categories, PlotViews{});
    exporter = std::make_unique<FigureExport>(state, *views);
  }
  std::unique_ptr<QScrollArea> area;
  QWidget* sheet;
  MapState state;
  CategoryTable categories{};
  RecordStore store;
  std::unique_ptr<MapViews> views;
  std::unique_ptr<FigureExport> exporter;
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FigureLayouts, SizesAndRectanglesOfTheThreeFigures) {
  struct Case {
    int viewSet;
    double ratio;
    int magnification;
    QSize size;
    std::vector<QRect> rects;  // in drawing order
  };
  const Case cases[] = {
      {3,
       0.8,
       1,
       {1500, 1260},
       {QRect(300, 300, 1200, 960), QRect(300, 19, 1200, 300), QRect(0, 300, 300, 960),
        QRect(0, 0, 300, 300)}},
      {3,
       1.25,
       1,
       {1575, 1875},  // H 1500, P 375, D 30
       {QRect(375, 375, 1200, 1500), QRect(375, 30, 1200, 375), QRect(0, 375, 375, 1500),
        QRect(0, 0, 375, 375)}},
      {3,
       0.8,
       2,
       {3000, 2520},  // the frame grows, the rectangles do not
       {QRect(300, 300, 1200, 960), QRect(300, 19, 1200, 300), QRect(0, 300, 300, 960),
        QRect(0, 0, 300, 300)}},
      {2,
       1.25,
       1,
       {1600, 600},  // We 1280, Ws 1600: the wider one, without magnification
       {QRect(0, 0, 1279, 299), QRect(0, 299, 1599, 300)}},
      {2,
       0.8,
       2,
       {3200, 1200},  // We 1600, Ws 1280
       {QRect(0, 0, 1599, 299), QRect(0, 299, 1279, 300)}},
      {1, 0.8, 2, {3200, 2560}, {QRect(0, 0, 3200, 2560)}},
      {1, 0.8125, 1, {1600, 1300}, {QRect(0, 0, 1600, 1300)}},
      // Rounded before the magnification: 1600 x 0.6252 = 1000.32 -> 1000, twice 2000 (rounding
      // 3200 x 0.6252 = 2000.64 would give 2001).
      {1, 0.6252, 2, {3200, 2000}, {QRect(0, 0, 3200, 2000)}},
      {1, 0.00003125, 1, {1600, 0}, {QRect(0, 0, 1600, 0)}},  // 0.05 rounds to even: 0
      {3,
       0.0006250,
       1,
       {1500, 301},
       {QRect(300, 300, 1200, 1), QRect(300, 0, 1200, 300), QRect(0, 300, 300, 1),
        QRect(0, 0, 300, 300)}},  // H 0.75 -> 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "view set " << c.viewSet << " ratio " << c.ratio << " M " << c.magnification);
    const FigureLayout layout = LayoutForViewSet(c.viewSet, c.ratio, c.magnification);
    EXPECT_EQ(layout.Size, c.size);
    std::vector<QRect> rects;
    for (const FigurePart& part : layout.Parts) rects.push_back(part.Rect);
    EXPECT_EQ(rects, c.rects);
  }
  const FigureLayout three = ThreeDLayout(0.8, 1);
  ASSERT_EQ(three.Parts.size(), 4u);
  EXPECT_EQ(three.Parts[0].View, FigureView::Map);
  EXPECT_EQ(three.Parts[1].View, FigureView::WestEast);
  EXPECT_EQ(three.Parts[2].View, FigureView::SouthNorth);
  EXPECT_EQ(three.Parts[3].View, FigureView::Corner);
  EXPECT_TRUE(LayoutForViewSet(0, 0.8, 1).Parts.empty());
}

TEST(FigureLayouts, ProposedNames) {
  EXPECT_EQ(ProposedFigureName(QStringLiteral("/data/Abies.grd"), 3),
            QStringLiteral("Abies-3D.emf"));
  EXPECT_EQ(ProposedFigureName(QStringLiteral("/data/Abies.grd"), 2),
            QStringLiteral("Abies-V.emf"));
  EXPECT_EQ(ProposedFigureName(QStringLiteral("/data/Abies.grd"), 1),
            QStringLiteral("Abies-H.emf"));
  EXPECT_EQ(ProposedFigureName(QStringLiteral("/data/Abies.grd"), 0), QStringLiteral("Abies"));
  EXPECT_EQ(ProposedFigureName(QString(), 3), QStringLiteral("-3D.emf"));
  EXPECT_EQ(ProposedFigureName(QStringLiteral("/d.x/a.b.grd"), 1), QStringLiteral("a.b-H.emf"));
#ifdef Q_OS_WIN
  // A data file named the Windows way, as settings files from Windows carry it.
  EXPECT_EQ(ProposedFigureName(QStringLiteral("C:\\data\\Abies.grd"), 3),
            QStringLiteral("Abies-3D.emf"));
  EXPECT_EQ(ProposedFigureName(QStringLiteral("D:Abies.grd"), 1), QStringLiteral("Abies-H.emf"));
#endif
}

class FigureExportTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(FigureExportTest, ThreeViewMetafileIsWellFormedAndDrawnInVectors) {
  Figure f(3);
  f.state.AspectRatio = 0.8;  // the table's case, whatever the range gave
  const QString path = Path("Abies-3D.emf");
  f.exporter->Save3DChart(path);
  const QByteArray bytes = ReadAll(path);
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  EXPECT_EQ(r.Bounds(), QRect(QPoint(0, 0), QPoint(1499, 1259)));

  int rects = 0, ellipses = 0, polygons = 0, dibs = 0, clips = 0;
  for (const EmfRecord& rec : r.Records) {
    rects += rec.Type == testing::EmrRectangle;
    ellipses += rec.Type == testing::EmrEllipse;
    polygons += rec.Type == testing::EmrPolygon16;
    dibs += rec.Type == testing::EmrStretchDibits;
    clips += rec.Type == testing::EmrIntersectClipRect;
  }
  // Marks of the sample's categories (squares, circles, triangles, diamonds) as shapes, the
  // backgrounds as rectangles; no bitmap anywhere.
  EXPECT_GT(ellipses, 10);
  EXPECT_GT(polygons, 10);
  EXPECT_GT(rects, 10);
  EXPECT_EQ(dibs, 0);
  EXPECT_GE(clips, 3);  // the series of each view are clipped to its plot area
  // The first clip is the map's plot area, inside the map's rectangle.
  for (const EmfRecord& rec : r.Records)
    if (rec.Type == testing::EmrIntersectClipRect) {
      EXPECT_TRUE(
          QRect(300, 300, 1200, 960)
              .contains(QRect(QPoint(r.I32(rec.Offset + 8), r.I32(rec.Offset + 12)),
                              QPoint(r.I32(rec.Offset + 16) - 1, r.I32(rec.Offset + 20) - 1))));
      break;
    }
}

TEST_F(FigureExportTest, MaskedGridLinesAndLabelsOfTheMap) {
  Figure f(1);
  const QString path = Path("map.emf");
  f.exporter->SaveHChart(path);
  const QByteArray bytes = ReadAll(path);
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  const FigureLayout layout = HChartLayout(f.state.AspectRatio, 1);
  EXPECT_EQ(r.Bounds(),
            QRect(QPoint(0, 0), QPoint(layout.Size.width() - 1, layout.Size.height() - 1)));

  // Grid lines in mask mode: SETROP2(R2_MASKPEN), lines, then SETROP2(R2_COPYPEN) before the
  // next drawing.
  int maskLines = 0;
  bool masked = false, sawMask = false, backToCopy = false;
  for (const EmfRecord& rec : r.Records) {
    if (rec.Type == testing::EmrSetRop2) {
      if (r.Arg(rec) == 9) {
        masked = sawMask = true;
      } else {
        EXPECT_EQ(r.Arg(rec), 13u);
        backToCopy = backToCopy || masked;
        masked = false;
      }
    }
    if (masked && (rec.Type == testing::EmrPolyline16 || rec.Type == testing::EmrPolyPolyline16))
      ++maskLines;
    if (masked) {
      EXPECT_NE(rec.Type, testing::EmrExtTextOutW) << "text drawn in mask mode";
    }
  }
  EXPECT_TRUE(sawMask);
  EXPECT_GT(maskLines, 0);
  EXPECT_TRUE(backToCopy);
  EXPECT_FALSE(masked);

  // The axis labels: whole degrees with the degree mark, in "ＭＳ ゴシック".
  QStringList texts, faces;
  for (const EmfRecord& rec : r.Records) {
    if (rec.Type == testing::EmrExtTextOutW) texts << r.Text(rec);
    if (rec.Type == testing::EmrExtCreateFontIndirectW) faces << r.FontFace(rec);
  }
  EXPECT_TRUE(texts.contains(QStringLiteral("140ﾟ"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("40ﾟ"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(faces.contains(QStringLiteral("ＭＳ ゴシック")));
}

// The example's three-view figure. With VELNA_KEEP_FIGURE naming a folder it is kept there,
// so the metafiles of two builds (Linux and Windows) can be compared byte for byte.
TEST_F(FigureExportTest, TheExampleFigureIsWellFormedAndCanBeKept) {
  Figure f(3);
  const QString path = Path("example-3D.emf");
  f.exporter->Save3DChart(path);
  const QByteArray emf = ReadAll(path);
  testing::ExpectWellFormed(emf);
  EXPECT_TRUE(QRect(QPoint(0, 0), LayoutForViewSet(3, f.state.AspectRatio, 1).Size)
                  .contains(EmfReader(emf).Bounds()));
  const QString keep = qEnvironmentVariable("VELNA_KEEP_FIGURE");
  if (keep.isEmpty()) return;
  const QString kept = QDir(keep).filePath(QStringLiteral("example-3D.emf"));
  QFile::remove(kept);
  EXPECT_TRUE(QFile::copy(path, kept)) << kept.toStdString();
}

TEST_F(FigureExportTest, AnIndependentReaderOpensTheFigure) {
#ifdef Q_OS_WIN
  GTEST_SKIP() << "the independent reader emf2svg-conv is a Linux program; the Windows "
                  "system's own reader is checked by the clipboard tests of platform";
#endif
  Figure f(3);
  const QString emf = Path("figure.emf"), svg = Path("figure.svg");
  f.exporter->Save3DChart(emf);
  QProcess conv;
  conv.start(QStringLiteral("emf2svg-conv"),
             {QStringLiteral("-i"), emf, QStringLiteral("-o"), svg});
  ASSERT_TRUE(conv.waitForStarted(10000)) << "emf2svg-conv is not installed";
  ASSERT_TRUE(conv.waitForFinished(60000));
  EXPECT_EQ(conv.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(conv.exitCode(), 0) << conv.readAllStandardError().toStdString();
  const QByteArray out = ReadAll(svg);
  EXPECT_GT(out.size(), 10000);
  EXPECT_TRUE(out.contains("<svg"));
  EXPECT_TRUE(out.contains("<path") || out.contains("<polyline") || out.contains("<line"));
}

TEST_F(FigureExportTest, SaveCommandProposesTheNameAndWritesByViewSet) {
  ScriptedDialogHost host;
  FileDialogState open, save;
  ColorDialogState colour;
  SharedDialogs dialogs{host, open, save, colour};
  Figure f(3);
  f.state.DataFileName = QStringLiteral("/data/Abies.grd");
  const QString path = Path("chosen.emf");
  host.SaveAnswers.push_back(path);
  f.exporter->SaveToEMFItemClick(dialogs);
  ASSERT_EQ(host.SaveAsked.size(), 1u);
  EXPECT_EQ(host.SaveAsked[0].FileName, QStringLiteral("Abies-3D.emf"));
  EXPECT_EQ(host.SaveAsked[0].FilterIndex, 4);
  EXPECT_EQ(host.SaveAsked[0].DefaultExt, QStringLiteral("emf"));
  ASSERT_GE(host.SaveAsked[0].Filter.size(), 4u);
  EXPECT_EQ(host.SaveAsked[0].Filter[3].Pattern, QStringLiteral("*.emf"));
  const FigureLayout three = ThreeDLayout(f.state.AspectRatio, 1);
  EmfReader r(ReadAll(path));
  EXPECT_EQ(r.Bounds().size(), three.Size);

  // A cancel writes nothing.
  const QString other = Path("cancelled.emf");
  host.SaveAnswers.push_back(std::nullopt);
  f.exporter->SaveToEMFItemClick(dialogs);
  EXPECT_FALSE(QFileInfo::exists(other));

  // Before the first build: the bare name, and nothing written when confirmed.
  f.state.ViewSet = 0;
  f.state.DataFileName.clear();
  const QString none = Path("none.emf");
  host.SaveAnswers.push_back(none);
  f.exporter->SaveToEMFItemClick(dialogs);
  ASSERT_EQ(host.SaveAsked.size(), 3u);
  EXPECT_EQ(host.SaveAsked[2].FileName, QString());
  EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(FigureExportTest, ThreeViewExportKeepsTheScreensLegendPosition) {
  Figure f(3);
  f.state.LegendX = 123;
  f.state.LegendY = 45;
  // The map's overlay recomputes the legend's pixels for the surface it draws on; the corner
  // chart, drawn after it, decides from that value.
  std::vector<QString> order;
  int cornerSaw = 0;
  f.views->Chart1->OnAfterDraw = [&](QPainter&) {
    order.push_back(QStringLiteral("map"));
    f.state.LegendX = -7;
    f.state.LegendY = 99;
  };
  f.views->Chart2->OnAfterDraw = [&](QPainter&) { order.push_back(QStringLiteral("we")); };
  f.views->Chart3->OnAfterDraw = [&](QPainter&) { order.push_back(QStringLiteral("sn")); };
  f.views->Chart0->OnAfterDraw = [&](QPainter&) {
    order.push_back(QStringLiteral("corner"));
    cornerSaw = f.state.LegendX;
  };
  f.exporter->Save3DChart(Path("legend.emf"));
  EXPECT_EQ(order, (std::vector<QString>{"map", "we", "sn", "corner"}));
  EXPECT_EQ(cornerSaw, -7);
  EXPECT_EQ(f.state.LegendX, 123);
  EXPECT_EQ(f.state.LegendY, 45);

  // Also through the clipboard: the metafile at once, the SVG when it is asked for, drawn from
  // the same starting state; and when the drawing fails.
  order.clear();
  f.exporter->Save3DChart(QStringLiteral("emf"));
  EXPECT_EQ(order.size(), 4u);
  EXPECT_EQ(f.state.LegendX, 123);
  EXPECT_FALSE(
      QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml")).isEmpty());
  EXPECT_EQ(order.size(), 8u);
  EXPECT_EQ(cornerSaw, -7);
  EXPECT_EQ(f.state.LegendX, 123);
  f.views->Chart0->OnAfterDraw = [](QPainter&) { throw std::runtime_error("overlay failed"); };
  EXPECT_THROW(f.exporter->Save3DChart(Path("failed.emf")), std::runtime_error);
  EXPECT_EQ(f.state.LegendX, 123);
  EXPECT_EQ(f.state.LegendY, 45);
  EXPECT_FALSE(QFileInfo::exists(Path("failed.emf")));
}

TEST_F(FigureExportTest, AFailedWriteReportsTheFileAndKeepsTheOldOne) {
  Figure f(1);
  const QString folder = Path("folder.emf");
  ASSERT_TRUE(QDir().mkpath(folder));
  try {
    f.exporter->SaveHChart(folder);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), folder + QStringLiteral(" に書き込めません"));
  }
  EXPECT_TRUE(QFileInfo(folder).isDir());

  const QString locked = Path("locked.emf");
  const QByteArray old = "old figure";
  {
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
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
    try {
      f.exporter->SaveHChart(locked);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), locked + QStringLiteral(" に書き込めません"));
    }
  }
  EXPECT_EQ(ReadAll(locked), old);
}

TEST_F(FigureExportTest, ClipboardCopiesOfTheFigureAndOfOneView) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QStringList emfFormats = {
      QStringLiteral("application/x-openoffice-emf;windows_formatname=\"Image EMF\""),
      QStringLiteral("image/x-emf"), QStringLiteral("image/emf")};
  auto expectMetafile = [&](QSize size) {
    const QMimeData* mime = clipboard->mimeData();
    ASSERT_NE(mime, nullptr);
    const QByteArray emf = mime->data(emfFormats[0]);
    for (const QString& format : emfFormats)
      EXPECT_EQ(mime->data(format), emf) << format.toStdString();
    testing::ExpectWellFormed(emf);
    const QRect frame = EmfReader(emf).Frame();  // 0.01 mm, inclusive
    EXPECT_EQ(QSize(int(std::lround((frame.right() + 1) * 96 / 2540.0)),
                    int(std::lround((frame.bottom() + 1) * 96 / 2540.0))),
              size);
    EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(EmfReader(emf).Bounds()));
    const QByteArray svg = mime->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(
        svg.contains(QStringLiteral("width=\"%1").arg(size.width()).toUtf8()) ||
        svg.contains(
            QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(size.width()).arg(size.height()).toUtf8()));
  };

  // View set 0: nothing happens.
  Figure f(2);
  clipboard->setText(QStringLiteral("before"));
  f.state.ViewSet = 0;
  f.exporter->CopyEMFItemClick();
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

  // View set 2 and 3: the figure's metafile.
  f.state.ViewSet = 2;
  f.state.AspectRatio = 1.25;
  f.exporter->CopyEMFItemClick();
  expectMetafile(QSize(1600, 600));

  Figure three(3);
  three.state.AspectRatio = 0.8;
  three.exporter->CopyEMFItemClick();
  expectMetafile(QSize(1500, 1260));

  // View set 1: the map at its screen size, one pixel less each way.
  Figure one(1);
  one.exporter->CopyEMFItemClick();
  const QSize map = one.views->Chart1->size();
  ASSERT_GT(map.width(), 100);
  expectMetafile(map - QSize(1, 1));
  one.exporter->EMFCopyTo_C2Click();  // hidden profile in this layout: still its own size
  expectMetafile(QSize(std::max(1, one.views->Chart2->width() - 1),
                       std::max(1, one.views->Chart2->height() - 1)));

  // A bitmap copy is the bitmap alone, of the view's size.
  one.exporter->BMPCopyTo_C1Click();
  const QMimeData* mime = clipboard->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_TRUE(mime->hasImage());
  for (const QString& format : emfFormats) EXPECT_FALSE(mime->hasFormat(format));
  EXPECT_FALSE(mime->hasFormat(QStringLiteral("image/svg+xml")));
  EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), map);
}

TEST_F(FigureExportTest, SvgPdfAndPngOfTheWholeFigure) {
  Figure f(3);
  f.state.AspectRatio = 0.8;
  f.exporter->SaveFigureSvg(Path("f.svg"));
  f.exporter->SaveFigurePdf(Path("f.pdf"));
  f.exporter->SaveFigurePng(Path("f.png"));
  EXPECT_TRUE(ReadAll(Path("f.svg")).contains("<svg"));
  EXPECT_TRUE(ReadAll(Path("f.pdf")).startsWith("%PDF"));
  QImage png(Path("f.png"));
  EXPECT_EQ(png.size(), QSize(1500, 1260));
  // The map's background at the map's rectangle, the corner chart's at the corner.
  EXPECT_EQ(png.pixelColor(310, 310), QColor(Qt::white));

  f.state.ViewSet = 0;
  f.exporter->SaveFigurePng(Path("none.png"));
  EXPECT_FALSE(QFileInfo::exists(Path("none.png")));
}

TEST_F(FigureExportTest, ClipboardFormatsBesideTheMetafileAreMadeWhenAskedFor) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  Figure f(3);
  f.state.AspectRatio = 0.8;
  int drawn = 0;
  f.views->Chart0->OnAfterDraw = [&](QPainter&) { ++drawn; };
  f.exporter->CopyEMFItemClick();
  EXPECT_EQ(drawn, 1);  // the metafile alone so far
  const QMimeData* mime = clipboard->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_TRUE(mime->hasFormat(QStringLiteral("image/png")));
  EXPECT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
  const QImage png = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(png.size(), QSize(1500, 1260));
  mime->data(QStringLiteral("image/png"));  // made once
  EXPECT_EQ(drawn, 2);

  // Once the views draw something else, only the metafile of the copy is offered.
  Series& first = *f.views->Chart1->AllSeries()[1];  // category 1 on the map
  ASSERT_TRUE(first.Active);
  first.Active = false;
  EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).isEmpty());
  EXPECT_FALSE(mime->data(MetafileFormats()[0]).isEmpty());
  first.Active = true;
  EXPECT_FALSE(mime->data(QStringLiteral("image/svg+xml")).isEmpty());
  // A single view's copy: both formats on request, one after the other.
  Figure one(1);
  one.exporter->EMFCopyTo_C1Click();
  const QMimeData* view = clipboard->mimeData();
  EXPECT_TRUE(view->data(QStringLiteral("image/svg+xml")).contains("<svg"));
  EXPECT_EQ(QImage::fromData(view->data(QStringLiteral("image/png")), "PNG").size(),
            one.views->Chart1->size());
  // Once the exporter is gone, what was made is kept and nothing more is made.
  f.exporter->CopyEMFItemClick();
  mime = clipboard->mimeData();
  EXPECT_FALSE(mime->data(QStringLiteral("image/svg+xml")).isEmpty());
  f.exporter.reset();
  EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).contains("<svg"));
  EXPECT_TRUE(mime->data(QStringLiteral("image/png")).isEmpty());
  EXPECT_FALSE(mime->data(MetafileFormats()[1]).isEmpty());
}

TEST_F(FigureExportTest, PdfEmbedsItsFontsSvgDrawsTextAsOutlinesPngKeepsThePhysicalSize) {
  Figure f(3);
  f.state.AspectRatio = 0.8;
  f.exporter->SaveFigurePdf(Path("f.pdf"));
#ifndef Q_OS_WIN  // pdffonts is a Linux program: under Windows the PDF is only written
  QProcess fonts;
  fonts.start(QStringLiteral("pdffonts"), {Path("f.pdf")});
  ASSERT_TRUE(fonts.waitForStarted(10000)) << "pdffonts is not installed";
  ASSERT_TRUE(fonts.waitForFinished(60000));
  const QStringList lines =
      QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GT(lines.size(), 2) << "no fonts in the PDF";
  bool japanese = false;
  for (const QString& line : lines.mid(2)) {
    // name type encoding emb sub uni object ID: every font embedded.
    const QStringList cols = line.simplified().split(u' ');
    ASSERT_GE(cols.size(), 7);
    EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << line.toStdString();
    japanese = japanese || line.contains(QStringLiteral("IPA"));
  }
  EXPECT_TRUE(japanese) << lines.join(u'\n').toStdString();
#endif

  f.exporter->SaveFigureSvg(Path("f.svg"));
  const QByteArray svg = ReadAll(Path("f.svg"));
  EXPECT_TRUE(svg.contains("<path"));
  EXPECT_FALSE(svg.contains("<text")) << "text in the SVG needs the fonts to show";

  f.exporter->SaveFigurePng(Path("f300.png"), 300);
  const QImage png(Path("f300.png"));
  EXPECT_EQ(png.size(), QSize(4688, 3938));  // 1500 x 1260 at 300 / 96, rounded
  EXPECT_NEAR(png.dotsPerMeterX(), 300 / 0.0254, 1);
  // The dotted grid lines stay dotted at three pixels a dot: some column of the map turns
  // from line to ground hundreds of times.
  int most = 0;
  for (int x = 940; x < 4688; x += 1) {
    int turns = 0;
    bool before = false;
    for (int y = 940; y < 3938; ++y) {
      const bool ground = png.pixel(x, y) == qRgb(255, 255, 255);
      turns += before && !ground;
      before = ground;
    }
    most = std::max(most, turns);
  }
  EXPECT_GT(most, 200);
}

TEST_F(FigureExportTest, FiguresTooLargeForTheirFormatAreRefusedNamingTheSize) {
  Figure f(3);
  f.state.AspectRatio = 0.8;
  f.state.Magnification = 4;  // 6000 x 5040, at 600 dpi 37500 x 31500
  try {
    f.exporter->SaveFigurePng(Path("big.png"), 600);
    ADD_FAILURE() << "a 37500 x 31500 image was made";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("37500 × 31500"))) << e.what();
  }
  EXPECT_FALSE(QFileInfo::exists(Path("big.png")));
  EXPECT_NO_THROW(CheckBitmapSize(FigurePixels(QSize(6000, 5040), 150), 150));  // 9375 x 7875

  // A metafile past its limit (4 GB; here a small one) is refused before the file is written.
  f.state.Magnification = 1;
  f.exporter->SetMetafileSizeLimit(20000);
  try {
    f.exporter->Save3DChart(Path("big.emf"));
    ADD_FAILURE() << "the metafile was kept";
  } catch (const std::runtime_error& e) {
    f.exporter->SetMetafileSizeLimit(0xFFFFFFFFu);
    const QByteArray whole = f.exporter->RenderEmf(ThreeDLayout(0.8, 1));
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::number(whole.size()))) << e.what();
  }
  EXPECT_FALSE(QFileInfo::exists(Path("big.emf")));
}

// The points an export's drawing step counts: those of every series of the figure's views.
std::int64_t FigurePoints(const Figure& f) {
  std::int64_t points = 0;
  for (const Chart* chart : {f.views->Chart0, f.views->Chart1, f.views->Chart2, f.views->Chart3})
    points += chart->PointsToDraw();
  return points;
}

TEST_F(FigureExportTest, ExportsReportTheirStepsToTheProgress) {
  Figure f(3);
  ScriptedDialogHost host;
  f.exporter->ProgressHost = &host;
  const std::int64_t points = FigurePoints(f);
  ASSERT_GT(points, 1000);  // the records and the base map's lines

  f.exporter->SaveFigurePdf(Path("f.pdf"));
  EXPECT_EQ(host.ProgressTitles, QStringList{QStringLiteral("図を書き出す")});
  EXPECT_EQ(host.ProgressSteps, (QStringList{FigureDrawingStep(), FigureWritingStep()}));
  ASSERT_EQ(host.ProgressTotals.size(), 2u);
  EXPECT_EQ(host.ProgressTotals[0], points);
  EXPECT_EQ(host.ProgressReached[0], points);  // the drawing reports its end
  EXPECT_EQ(host.ProgressTotals[1], 0);        // the compressed size is not known before
  EXPECT_GT(host.ProgressReached[1], 0);       // the bytes written after the drawing
  EXPECT_TRUE(ReadAll(Path("f.pdf")).startsWith("%PDF"));

  // The metafile and the clipboard copy draw under the same step; without a host there is no
  // progress at all (the command line).
  host.ProgressSteps.clear();
  f.exporter->Save3DChart(Path("f.emf"));
  f.exporter->CopyEMFItemClick();
  EXPECT_EQ(host.ProgressSteps, (QStringList{FigureDrawingStep(), FigureDrawingStep()}));
  f.exporter->ProgressHost = nullptr;
  const std::int64_t reports = host.ProgressAdvances;
  f.exporter->SaveFigurePdf(Path("f.pdf"));
  EXPECT_EQ(host.ProgressAdvances, reports);
}

// A cancel anywhere in an export leaves the disk as it was: no new figure, no temporary
// file, the old file of the name byte for byte; the legend's place is the screen's again.
TEST_F(FigureExportTest, ACancelledExportWritesNothing) {
  Figure f(3);
  ScriptedDialogHost host;
  f.exporter->ProgressHost = &host;
  struct Case {
    const char* Name;
    std::function<void(FigureExport&, const QString&)> Save;
    bool HasWritingStep;
  };
  const Case cases[] = {
      {"f.emf", [](FigureExport& e, const QString& p) { e.Save3DChart(p); }, false},
      {"f.pdf", [](FigureExport& e, const QString& p) { e.SaveFigurePdf(p); }, true},
      {"f.svg", [](FigureExport& e, const QString& p) { e.SaveFigureSvg(p); }, true},
      {"f.png", [](FigureExport& e, const QString& p) { e.SaveFigurePng(p); }, true},
      {"f300.png", [](FigureExport& e, const QString& p) { e.SaveFigurePng(p, 300); }, true},
  };
  const QByteArray old = "the figure of last week";
  const int legendX = f.state.LegendX, legendY = f.state.LegendY;
  for (const Case& c : cases) {
    // At the first report, at the drawing's end, and while the writer finishes the file.
    struct Cancel {
      QString Step;
      std::int64_t At;
    };
    std::vector<Cancel> cancels = {{FigureDrawingStep(), 0}, {FigureDrawingStep(), 1}};
    if (c.HasWritingStep) cancels.push_back({FigureWritingStep(), 0});
    for (const Cancel& cancel : cancels) {
      SCOPED_TRACE(std::string(c.Name) + " " + cancel.Step.toStdString() + " at " +
                   std::to_string(cancel.At));
      QTemporaryDir folder;
      const QString kept = folder.filePath(QString::fromUtf8(c.Name));
      {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
      }
      const QString fresh = folder.filePath(QStringLiteral("new-") + QString::fromUtf8(c.Name));
      host.CancelAtStep = cancel.Step;
      host.CancelAtDone = cancel.At;
      EXPECT_THROW(c.Save(*f.exporter, kept), WorkCancelled);
      EXPECT_THROW(c.Save(*f.exporter, fresh), WorkCancelled);
      EXPECT_EQ(ReadAll(kept), old);
      EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                QStringList{QString::fromUtf8(c.Name)});
      EXPECT_EQ(f.state.LegendX, legendX);
      EXPECT_EQ(f.state.LegendY, legendY);
    }
    // Not cancelled: the figure replaces the old file.
    host.CancelAtStep.clear();
    const QString path = Path(c.Name);
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(old);
    }
    c.Save(*f.exporter, path);
    const QByteArray written = ReadAll(path);
    EXPECT_GT(written.size(), 1000) << c.Name;
    EXPECT_NE(written, old);
  }
  EXPECT_TRUE(host.Errors.isEmpty());
}

TEST_F(FigureExportTest, ACancelledCopyLeavesTheClipboardAsItWas) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (int viewSet : {1, 2, 3}) {
    SCOPED_TRACE(viewSet);
    Figure f(viewSet);
    ScriptedDialogHost host;
    f.exporter->ProgressHost = &host;
    host.CancelAtStep = FigureDrawingStep();
    for (std::int64_t at : {0, 1}) {
      host.CancelAtDone = at;
      clipboard->setText(QStringLiteral("before"));
      EXPECT_THROW(f.exporter->CopyEMFItemClick(), WorkCancelled);
      EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
      EXPECT_FALSE(clipboard->mimeData()->hasFormat(QStringLiteral("image/x-emf")));
    }
    host.CancelAtStep.clear();
    f.exporter->CopyEMFItemClick();
    EXPECT_TRUE(clipboard->mimeData()->hasFormat(QStringLiteral("image/x-emf")));
  }
}

}  // namespace
}  // namespace velna
