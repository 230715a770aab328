// Exported figures as programs we did not write show them: LibreOffice for the metafile,
// Inkscape for the SVG. Each reader starts slowly, so these are few.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "export/emf_device.h"
#include "export/svg_device.h"

namespace velna {
namespace {

bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(10000) || !p.waitForFinished(180000)) return false;
  if (out != nullptr) *out = p.readAllStandardOutput();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The views' small dots: a one-pixel pen with a one-on, one-off pattern, as the chart sets it.
void DottedLine(QPainter& p) {
  QPen dots(QColor(0, 0, 0));
  dots.setWidth(1);
  dots.setDashPattern({1.0, 1.0});
  p.setPen(dots);
  p.drawLine(60, 10, 60, 110);
}

// Along the darkest column of a rendering: how often dark turns to light. A dotted line
// turns about once per dot; a line drawn solid does not turn at all.
int GapsInDarkestColumn(const QImage& image) {
  int bestX = -1, bestDark = 0;
  auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
  for (int x = 0; x < image.width(); ++x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += dark(x, y);
    if (n > bestDark) {
      bestDark = n;
      bestX = x;
    }
  }
  if (bestX < 0) return 0;
  int gaps = 0;
  for (int y = 1; y < image.height(); ++y) gaps += dark(bestX, y - 1) && !dark(bestX, y);
  return gaps;
}

TEST(FigureReaders, SmallDotsStayDottedInTheMetafileAndTheSvg) {
#ifdef Q_OS_WIN
  GTEST_SKIP() << "LibreOffice, pdftoppm and Inkscape are run as Linux programs here";
#endif
  QTemporaryDir dir;
  const QString emf = dir.filePath("dots.emf"), svg = dir.filePath("dots.svg");
  EmfDevice device(120, 120);
  {
    QPainter p(&device);
    DottedLine(p);
  }
  QFile out(emf);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(device.Bytes());
  out.close();
  {
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    SvgDevice device(file, 120, 120);
    QPainter p(&device);
    DottedLine(p);
  }

  // LibreOffice: the metafile to PDF, drawn at twice the screen's resolution.
  const QString profile = QStringLiteral("-env:UserInstallation=file://") + dir.filePath("lo");
  ASSERT_TRUE(RunTool(QStringLiteral("libreoffice"),
                      {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), emf}))
      << "LibreOffice did not convert the metafile";
  ASSERT_TRUE(
      RunTool(QStringLiteral("pdftoppm"),
              {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-png"),
               QStringLiteral("-singlefile"), dir.filePath("dots.pdf"), dir.filePath("lo")}));
  const QImage fromOffice(dir.filePath("lo.png"));
  ASSERT_FALSE(fromOffice.isNull());
  EXPECT_GE(GapsInDarkestColumn(fromOffice), 20);

  // Inkscape: the SVG to PNG at 192 dpi.
  ASSERT_TRUE(RunTool(QStringLiteral("inkscape"),
                      {QStringLiteral("--export-type=png"), QStringLiteral("--export-dpi=192"),
                       QStringLiteral("--export-filename=") + dir.filePath("ink.png"), svg}))
      << "Inkscape did not convert the SVG";
  const QImage fromInkscape(dir.filePath("ink.png"));
  ASSERT_FALSE(fromInkscape.isNull());
  EXPECT_GE(GapsInDarkestColumn(fromInkscape), 20);
}

}  // namespace
}  // namespace velna
