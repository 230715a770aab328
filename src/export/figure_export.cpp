#include "export/figure_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#if VELNA_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <stdexcept>

#include "chart/chart.h"
#include "export/emf_device.h"
#include "platform/atomic_file.h"
#include "platform/convert.h"
#include "platform/dialog_host.h"
#include "platform/paths.h"
#include "views/map_views.h"

namespace velna {

namespace {

int Round(long double x) {
  return static_cast<int>(Nearest(x));
}

// Rect(left, top, right, bottom) with the right and bottom edges outside, as the figure's
// rectangles are given.
QRect Edges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

const QString ClipboardTarget = QStringLiteral("emf");

// Keeps the legend's pixel position and puts it back, however the drawing ends.
class LegendKeeper {
 public:
  LegendKeeper(MapState& state, bool active)
      : state_(state), active_(active), x_(state.LegendX), y_(state.LegendY) {}
  ~LegendKeeper() { Restore(); }
  void Restore() {
    if (!active_) return;
    state_.LegendX = x_;
    state_.LegendY = y_;
  }
  LegendKeeper(const LegendKeeper&) = delete;
  LegendKeeper& operator=(const LegendKeeper&) = delete;

 private:
  MapState& state_;
  bool active_;
  int x_, y_;
};

}  // namespace

FigureLayout HChartLayout(double aspectRatio, int magnification) {
  const int width = 1600 * magnification;
  const int height = Round(1600.0L * aspectRatio) * magnification;
  return {QSize(width, height), {{FigureView::Map, Edges(0, 0, width, height)}}};
}

FigureLayout VChartLayout(double aspectRatio, int magnification) {
  int we, ws;
  if (aspectRatio < 1) {
    we = 1600;
    ws = Round(1600.0L * aspectRatio);
  } else {
    ws = 1600;
    we = Round(1600.0L / aspectRatio);
  }
  const int width = we < ws ? ws : we * magnification;
  const int height = 600 * magnification;
  return {QSize(width, height),
          {{FigureView::WestEast, Edges(0, 0, we - 1, 299)},
           {FigureView::SouthNorth, Edges(0, 299, ws - 1, 599)}}};
}

FigureLayout ThreeDLayout(double aspectRatio, int magnification) {
  const int h = Round(1200.0L * aspectRatio);
  const int p = h < 1200 ? 300 : Round(static_cast<long double>(h) / 4);
  const int d = (2 * h) / 100;
  return {QSize((1200 + p) * magnification, (h + p) * magnification),
          {{FigureView::Map, Edges(p, p, p + 1200, p + h)},
           {FigureView::WestEast, Edges(p, d, p + 1200, p + d)},
           {FigureView::SouthNorth, Edges(0, p, p, p + h)},
           {FigureView::Corner, Edges(0, 0, p, p)}}};
}

FigureLayout LayoutForViewSet(int viewSet, double aspectRatio, int magnification) {
  switch (viewSet) {
    case 1:
      return HChartLayout(aspectRatio, magnification);
    case 2:
      return VChartLayout(aspectRatio, magnification);
    case 3:
      return ThreeDLayout(aspectRatio, magnification);
    default:
      return {};
  }
}

QString ProposedFigureName(const QString& dataFileName, int viewSet) {
  QString name = ChangeFileExt(ExtractFileName(dataFileName), QString());
  switch (viewSet) {
    case 1:
      return name + QStringLiteral("-H.emf");
    case 2:
      return name + QStringLiteral("-V.emf");
    case 3:
      return name + QStringLiteral("-3D.emf");
    default:
      return name;
  }
}

QMimeData* MetafileMimeData(const QByteArray& emf, const QByteArray& svg) {
  auto* mime = new QMimeData;
  // LibreOffice matches the whole first name, parameter included.
  mime->setData(QStringLiteral("application/x-openoffice-emf;windows_formatname=\"Image EMF\""),
                emf);
  mime->setData(QStringLiteral("image/x-emf"), emf);
  mime->setData(QStringLiteral("image/emf"), emf);
  if (!svg.isEmpty()) mime->setData(QStringLiteral("image/svg+xml"), svg);
  return mime;
}

void WriteFigure(const QString& path, const QByteArray& bytes) {
  if (!WriteFileAtomically(path, bytes))
    throw std::runtime_error(CannotWriteMessage(path).toStdString());
}

FigureExport::FigureExport(MapState& state, MapViews& views) : state_(state), views_(views) {}

Chart* FigureExport::ChartOf(FigureView view) const {
  switch (view) {
    case FigureView::Map:
      return views_.Chart1;
    case FigureView::WestEast:
      return views_.Chart2;
    case FigureView::SouthNorth:
      return views_.Chart3;
    case FigureView::Corner:
      return views_.Chart0;
  }
  return nullptr;
}

void FigureExport::Draw(QPainter& painter, const FigureLayout& layout) {
  for (const FigurePart& part : layout.Parts)
    if (Chart* chart = ChartOf(part.View)) chart->Draw(painter, part.Rect);
}

QByteArray FigureExport::RenderEmf(const FigureLayout& layout) {
  EmfDevice device(layout.Size.width(), layout.Size.height());
  {
    QPainter painter(&device);
    Draw(painter, layout);
  }
  return device.Bytes();
}

QByteArray FigureExport::RenderSvg(const FigureLayout& layout) {
#if !VELNA_HAVE_SVG
  Q_UNUSED(layout);
  return {};  // a build without the SVG writer (Windows)
#else
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(layout.Size);
  svg.setViewBox(QRect(QPoint(0, 0), layout.Size));
  svg.setResolution(EmfDevice::Dpi);
  {
    QPainter painter(&svg);
    Draw(painter, layout);
  }
  return buffer.data();
#endif
}

// Draws the figure into a metafile and sends it to the clipboard (with its SVG) or to a file.
// keepLegend: the legend's pixel position is the screen's again afterwards.
void FigureExport::Deliver(const FigureLayout& layout, const QString& target, bool keepLegend) {
  LegendKeeper keeper(state_, keepLegend);
  const QByteArray emf = RenderEmf(layout);
  if (target == ClipboardTarget) {
    // The SVG is drawn from the same starting state as the metafile.
    keeper.Restore();
    const QByteArray svg = RenderSvg(layout);
    QGuiApplication::clipboard()->setMimeData(MetafileMimeData(emf, svg));
    return;
  }
  WriteFigure(target, emf);
}

void FigureExport::SaveHChart(const QString& target) {
  Deliver(HChartLayout(state_.AspectRatio, state_.Magnification), target, false);
}

void FigureExport::Save2VChart(const QString& target) {
  Deliver(VChartLayout(state_.AspectRatio, state_.Magnification), target, false);
}

void FigureExport::Save3DChart(const QString& target) {
  Deliver(ThreeDLayout(state_.AspectRatio, state_.Magnification), target, true);
}

void FigureExport::SaveToEMFItemClick(SharedDialogs& dialogs) {
  FileDialogState& dialog = dialogs.SaveDialog1;
  if (dialog.Filter.empty()) dialog.Filter = SaveDialogFilters();
  dialog.FilterIndex = 4;
  dialog.DefaultExt = QStringLiteral("emf");
  dialog.FileName = ProposedFigureName(state_.DataFileName, state_.ViewSet);
  if (!dialogs.Host.ExecuteSave(dialog)) return;
  switch (state_.ViewSet) {
    case 1:
      SaveHChart(dialog.FileName);
      break;
    case 2:
      Save2VChart(dialog.FileName);
      break;
    case 3:
      Save3DChart(dialog.FileName);
      break;
    default:
      break;  // nothing built yet
  }
}

void FigureExport::CopyEMFItemClick() {
  switch (state_.ViewSet) {
    case 1:
      EMFCopyTo_C1Click();
      break;
    case 2:
      Save2VChart(ClipboardTarget);
      break;
    case 3:
      Save3DChart(ClipboardTarget);
      break;
    default:
      break;
  }
}

void FigureExport::CopyViewEmf(Chart* chart) {
  if (chart == nullptr) return;
  const FigureLayout layout{
      QSize(std::max(1, chart->width() - 1), std::max(1, chart->height() - 1)), {}};
  auto render = [&](QPaintDevice& device) {
    QPainter painter(&device);
    chart->Draw(painter, chart->rect());
  };
  EmfDevice device(layout.Size.width(), layout.Size.height());
  render(device);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
#if VELNA_HAVE_SVG
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(layout.Size);
  svg.setViewBox(QRect(QPoint(0, 0), layout.Size));
  svg.setResolution(EmfDevice::Dpi);
  render(svg);
#endif
  QGuiApplication::clipboard()->setMimeData(MetafileMimeData(device.Bytes(), buffer.data()));
}

void FigureExport::CopyViewBitmap(Chart* chart) {
  if (chart == nullptr) return;
  auto* mime = new QMimeData;
  mime->setImageData(chart->CopyBitmap());
  QGuiApplication::clipboard()->setMimeData(mime);
}

void FigureExport::EMFCopyTo_C1Click() {
  CopyViewEmf(views_.Chart1);
}
void FigureExport::EMFCopyTo_C2Click() {
  CopyViewEmf(views_.Chart2);
}
void FigureExport::EMFCopyTo_C3Click() {
  CopyViewEmf(views_.Chart3);
}
void FigureExport::BMPCopyTo_C1Click() {
  CopyViewBitmap(views_.Chart1);
}
void FigureExport::BMPCopyTo_C2Click() {
  CopyViewBitmap(views_.Chart2);
}
void FigureExport::BMPCopyTo_C3Click() {
  CopyViewBitmap(views_.Chart3);
}

FigureLayout FigureExport::CurrentLayout() const {
  return LayoutForViewSet(state_.ViewSet, state_.AspectRatio, state_.Magnification);
}

void FigureExport::SaveFigureSvg(const QString& path) {
  const FigureLayout layout = CurrentLayout();
  if (layout.Parts.empty()) return;
#if !VELNA_HAVE_SVG
  throw std::runtime_error("この版では SVG 形式で保存できません");
#endif
  LegendKeeper keeper(state_, true);
  WriteFigure(path, RenderSvg(layout));
}

void FigureExport::SaveFigurePdf(const QString& path) {
  const FigureLayout layout = CurrentLayout();
  if (layout.Parts.empty()) return;
  LegendKeeper keeper(state_, true);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(EmfDevice::Dpi);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(QPageSize(QSizeF(layout.Size.width() * 72.0 / EmfDevice::Dpi,
                                     layout.Size.height() * 72.0 / EmfDevice::Dpi),
                              QPageSize::Point));
    QPainter painter(&pdf);
    Draw(painter, layout);
  }
  WriteFigure(path, buffer.data());
}

void FigureExport::SaveFigurePng(const QString& path) {
  const FigureLayout layout = CurrentLayout();
  if (layout.Parts.empty()) return;
  LegendKeeper keeper(state_, true);
  QImage image(layout.Size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    Draw(painter, layout);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  WriteFigure(path, buffer.data());
}

}  // namespace velna
