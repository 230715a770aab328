#include "export/figure_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "chart/chart.h"
#include "export/emf_device.h"
#include "export/svg_device.h"
#include "export/vector_target.h"
#include "platform/atomic_file.h"
#include "platform/convert.h"
#include "platform/dialog_host.h"
#include "platform/paths.h"
#include "platform/progress.h"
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

// A figure file written as it is made: through a buffer into the atomic writer's temporary
// file, renamed over the target by Commit(); without a commit the target is left alone and
// the temporary file is removed.
class FigureFile : public QIODevice {
 public:
  explicit FigureFile(const QString& path) : path_(path), writer_(path) {
    open(QIODevice::WriteOnly);
  }
  ~FigureFile() override { close(); }
  // From now on the bytes written are the step FigureWritingStep() of progress (how many is
  // not known beforehand: the PDF writer compresses and the PNG writer encodes as they
  // write). A cancel there makes every later write fail, and Commit throws WorkCancelled;
  // nothing is thrown through Qt's writers.
  void ReportWrites(Progress* progress) {
    progress_ = progress;
    if (progress_) progress_->Begin(FigureWritingStep(), 0);
  }
  // The drawing was cancelled, but the PDF writer still compresses and writes its page when
  // the painter ends, which for a large figure takes seconds. Its bytes are dropped; while it
  // lasts the window repaints but takes no input (the cancelled dialog is gone, and the
  // command is not over before the writer is). The writes seem to succeed: the PDF writer
  // does not stop on an error, it only stops writing (and so the window would stand still).
  void Abandon() {
    cancelled_ = true;
    sinceEvents_.start();
  }
  // A writer that stops at a failed write (the PNG writer) is stopped so after a cancel.
  void FailWritesOnCancel() { failOnCancel_ = true; }
  void ThrowIfCancelled() const {
    if (cancelled_) throw WorkCancelled();
  }
  // Throws std::runtime_error "<path> に書き込めません" when any byte could not be written,
  // WorkCancelled when the user cancelled the writing.
  void Commit() {
    if (progress_ && !cancelled_ && !progress_->Advance(written_)) cancelled_ = true;
    ThrowIfCancelled();
    Flush();
    if (!writer_.Commit()) throw std::runtime_error(CannotWriteMessage(path_).toStdString());
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 n) override {
    if (cancelled_) {
      if (sinceEvents_.isValid() && sinceEvents_.elapsed() >= 40) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceEvents_.start();
      }
      return failOnCancel_ ? -1 : n;
    }
    if (progress_ && written_ >= nextReport_) {
      nextReport_ = written_ + (1 << 16);
      if (!progress_->Advance(written_)) {
        Abandon();
        return -1;
      }
    }
    written_ += n;
    buffer_.append(data, n);
    if (buffer_.size() >= (1 << 20)) Flush();
    return n;
  }

 private:
  void Flush() {
    if (!buffer_.isEmpty()) writer_.Write(buffer_);
    buffer_.clear();
  }
  QString path_;
  AtomicFileWriter writer_;
  QByteArray buffer_;
  Progress* progress_ = nullptr;
  qint64 written_ = 0;
  qint64 nextReport_ = 0;
  bool cancelled_ = false;
  bool failOnCancel_ = false;
  QElapsedTimer sinceEvents_;
};

struct ChartAt {
  Chart* View;
  QRect Rect;
};

// The views drawn one after the other, with one step of progress over the points of all their
// series; the step reports its end, so a cancel asked for at the last moment still counts.
void DrawCharts(QPainter& painter, const std::vector<ChartAt>& charts, Progress* progress) {
  if (progress == nullptr) {
    for (const ChartAt& c : charts) c.View->Draw(painter, c.Rect);
    return;
  }
  std::int64_t total = 0;
  for (const ChartAt& c : charts) total += c.View->PointsToDraw();
  // Reported every thousand points or so: a mark drawn larger into a bitmap can take tens of
  // microseconds, a report costs a look at the clock.
  ProgressStep step(progress, FigureDrawingStep(), total, 1024);
  DrawProgress drawn{&step, 0};
  for (const ChartAt& c : charts) c.View->Draw(painter, c.Rect, &drawn);
  if (!progress->Advance(total)) throw WorkCancelled();
}

void MetafileTooLarge(std::uint64_t bytes) {
  throw std::runtime_error(
      QStringLiteral(
          "図のメタファイルが %1 バイトになり、EMF形式の上限 (4 GB) を超えるため作れません")
          .arg(bytes)
          .toStdString());
}

// The clipboard's copy of a figure: the metafile made at copy time, the SVG and PNG only when
// a program asks for them, and only while the views still draw what was copied (otherwise the
// metafile alone is there to take).
class FigureMimeData : public QMimeData {
 public:
  using Render = std::function<QByteArray(FigureExport&, const QString& format)>;
  FigureMimeData(QByteArray emf, std::weak_ptr<FigureExport*> exporter, std::uint64_t fingerprint,
                 Render render)
      : emf_(std::move(emf)),
        exporter_(std::move(exporter)),
        fingerprint_(fingerprint),
        render_(std::move(render)) {}

  QStringList formats() const override {
    return MetafileFormats() << QStringLiteral("image/svg+xml") << QStringLiteral("image/png");
  }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    if (MetafileFormats().contains(format)) return emf_;
    if (format != QStringLiteral("image/svg+xml") && format != QStringLiteral("image/png"))
      return {};
    if (auto made = made_.find(format); made != made_.end()) return made->second;
    const std::shared_ptr<FigureExport*> exporter = exporter_.lock();
    if (!exporter || *exporter == nullptr) return {};
    FigureExport& e = **exporter;
    if (e.DrawingFingerprint() != fingerprint_) return {};
    try {
      QByteArray bytes = render_(e, format);
      made_[format] = bytes;
      return bytes;
    } catch (const std::exception&) {
      return {};  // asked for by another program: nobody to tell, the format is just absent
    }
  }

 private:
  QByteArray emf_;
  std::weak_ptr<FigureExport*> exporter_;
  std::uint64_t fingerprint_;
  Render render_;
  mutable std::map<QString, QByteArray> made_;
};

// Light compression: about half the time of the default for a figure a third larger, which
// for a figure of white ground and thin lines is still small.
constexpr int PngQuality = 60;

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", PngQuality);
  return bytes;
}

QByteArray SvgOf(QSize size, const std::function<void(QPainter&)>& draw) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SvgDevice svg(buffer, size.width(), size.height());
  {
    QPainter painter(&svg);
    draw(painter);
  }
  return buffer.data();
}

}  // namespace

QString FigureDrawingStep() {
  return QStringLiteral("図を書き出しています");
}

QString FigureWritingStep() {
  return QStringLiteral("図をファイルに書き込んでいます");
}

QStringList MetafileFormats() {
  return {QStringLiteral("application/x-openoffice-emf;windows_formatname=\"Image EMF\""),
          QStringLiteral("image/x-emf"), QStringLiteral("image/emf")};
}

QSize FigurePixels(QSize size, int dpi) {
  auto scale = [dpi](int px) {
    return static_cast<int>(std::min<long double>(
        Nearest(static_cast<long double>(px) * dpi / EmfDevice::Dpi), 2147483647.0L));
  };
  return QSize(scale(size.width()), scale(size.height()));
}

void CheckBitmapSize(QSize pixels, int dpi) {
  constexpr int MaxSide = 32767;
  constexpr std::int64_t MaxBytes = std::int64_t(1) << 30;
  const std::int64_t bytes = std::int64_t(pixels.width()) * pixels.height() * 4;
  if (pixels.width() > MaxSide || pixels.height() > MaxSide || bytes > MaxBytes)
    throw std::runtime_error(
        QStringLiteral("図の大きさ %1 × %2 ピクセル (%3 dpi) は画像として大きすぎるため作れません"
                       "（上限は一辺 %4 ピクセル、1 GB）")
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(dpi)
            .arg(MaxSide)
            .toStdString());
}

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
  for (const QString& format : MetafileFormats()) mime->setData(format, emf);
  mime->setData(QStringLiteral("image/svg+xml"), svg);
  return mime;
}

void WriteFigure(const QString& path, const QByteArray& bytes) {
  if (!WriteFileAtomically(path, bytes))
    throw std::runtime_error(CannotWriteMessage(path).toStdString());
}

FigureExport::FigureExport(MapState& state, MapViews& views)
    : state_(state), views_(views), self_(std::make_shared<FigureExport*>(this)) {
  FigureDialog.Filter = {{QStringLiteral("PDFファイル"), QStringLiteral("*.pdf")},
                         {QStringLiteral("SVGファイル"), QStringLiteral("*.svg")},
                         {QStringLiteral("PNGファイル"), QStringLiteral("*.png")}};
  FigureDialog.FilterIndex = 1;
  FigureDialog.Title = QStringLiteral("図をPDF・SVG・PNG形式で保存");
  DpiDialog.Title = QStringLiteral("PNG形式で保存");
  DpiDialog.Label = QStringLiteral("解像度 (dpi):");
  for (int dpi : FigureDpis) {
    if (dpi == DefaultFigureDpi) DpiDialog.Index = int(DpiDialog.Items.size());
    DpiDialog.Items << QString::number(dpi);
  }
}

FigureExport::~FigureExport() {
  *self_ = nullptr;
}

std::uint64_t FigureExport::DrawingFingerprint() const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  auto mix64 = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull + (h >> 29); };
  auto mixDouble = [&mix64](double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    mix64(bits);
  };
  for (const Chart* chart : {views_.Chart0, views_.Chart1, views_.Chart2, views_.Chart3}) {
    if (chart == nullptr) continue;
    mix64(std::uint64_t(chart->width()) << 32 | std::uint32_t(chart->height()));
    for (const Axis* axis :
         {&chart->BottomAxis, &chart->LeftAxis, &chart->RightAxis, &chart->TopAxis}) {
      mixDouble(axis->Minimum);
      mixDouble(axis->Maximum);
    }
    for (const auto& series : chart->AllSeries()) {
      mix64(series->Active);
      mix64(series->Count());
      for (std::size_t i = 0; i < series->Count(); ++i) {
        mixDouble(series->X(i));
        mixDouble(series->Y(i));
        mix64(series->PointColor(i));
      }
      if (const auto* points = dynamic_cast<const PointSeries*>(series.get())) {
        mix64(static_cast<std::uint64_t>(points->Style));
        mix64(static_cast<std::uint64_t>(points->HorizSize));
        mix64(std::uint64_t(points->FillColor) << 32 | points->RimColor);
      }
    }
  }
  mixDouble(state_.LegendLon);
  mixDouble(state_.LegendLat);
  mix64(std::uint64_t(std::uint32_t(state_.LegendX)) << 32 | std::uint32_t(state_.LegendY));
  for (const QByteArray& name : state_.LegendNames) mix(name.constData(), std::size_t(name.size()));
  return h;
}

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

void FigureExport::Draw(QPainter& painter, const FigureLayout& layout, Progress* progress) {
  std::vector<ChartAt> charts;
  for (const FigurePart& part : layout.Parts)
    if (Chart* chart = ChartOf(part.View)) charts.push_back({chart, part.Rect});
  DrawCharts(painter, charts, progress);
}

std::shared_ptr<Progress> FigureExport::StartProgress() const {
  return ProgressHost ? ProgressHost->StartProgress(QStringLiteral("図を書き出す")) : nullptr;
}

QByteArray FigureExport::RenderEmf(const FigureLayout& layout, Progress* progress) {
  EmfDevice device(layout.Size.width(), layout.Size.height());
  device.SetSizeLimit(metafileLimit_);
  {
    QPainter painter(&device);
    Draw(painter, layout, progress);
  }
  if (device.TooLarge()) MetafileTooLarge(device.TotalBytes());
  return device.Bytes();
}

QByteArray FigureExport::RenderSvg(const FigureLayout& layout) {
  return SvgOf(layout.Size, [&](QPainter& painter) { Draw(painter, layout); });
}

QImage FigureExport::RenderPng(const FigureLayout& layout, int dpi, Progress* progress) {
  const QSize pixels = FigurePixels(layout.Size, dpi);
  CheckBitmapSize(pixels, dpi);
  QImage image(pixels, QImage::Format_RGB32);
  if (image.isNull())  // the memory was refused
    throw std::runtime_error(
        QStringLiteral("図の大きさ %1 × %2 ピクセル (%3 dpi) の画像を作るメモリがありません")
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(dpi)
            .toStdString());
  image.fill(Qt::white);
  if (dpi == EmfDevice::Dpi) {
    QPainter painter(&image);
    Draw(painter, layout, progress);
  } else {
    // Drawn larger through the front that gives dotted pens flat ends: a wide dotted line
    // with square ends would close its gaps.
    VectorTarget target(image);
    QPainter painter(&target);
    painter.scale(double(pixels.width()) / std::max(1, layout.Size.width()),
                  double(pixels.height()) / std::max(1, layout.Size.height()));
    Draw(painter, layout, progress);
  }
  // The resolution only as the file's note: while drawing the image counts as a 96 dpi
  // surface, so sizes in points are not scaled twice.
  const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image;
}

// Draws the figure into a metafile and sends it to the clipboard or to a file. On the
// clipboard the SVG and PNG of the same figure are made when a program asks for them.
// keepLegend: the legend's pixel position is the screen's again afterwards.
void FigureExport::Deliver(const FigureLayout& layout, const QString& target, bool keepLegend) {
  LegendKeeper keeper(state_, keepLegend);
  const std::shared_ptr<Progress> progress = StartProgress();
  const QByteArray emf = RenderEmf(layout, progress.get());
  if (target == ClipboardTarget) {
    // The other formats are drawn from the same starting state as the metafile.
    keeper.Restore();
    // Made on request, they leave the legend's state as they found it, so a second format
    // asked for later still matches the copy.
    auto render = [layout](FigureExport& e, const QString& format) {
      LegendKeeper keep(e.state_, true);
      if (format == QStringLiteral("image/svg+xml")) return e.RenderSvg(layout);
      return PngBytes(e.RenderPng(layout, EmfDevice::Dpi));
    };
    QGuiApplication::clipboard()->setMimeData(
        new FigureMimeData(emf, self_, DrawingFingerprint(), render));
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
  const QSize size(std::max(1, chart->width() - 1), std::max(1, chart->height() - 1));
  EmfDevice device(size.width(), size.height());
  device.SetSizeLimit(metafileLimit_);
  {
    const std::shared_ptr<Progress> progress = StartProgress();
    QPainter painter(&device);
    DrawCharts(painter, {{chart, chart->rect()}}, progress.get());
  }
  if (device.TooLarge()) MetafileTooLarge(device.TotalBytes());
  // The view is found again by its place among the views when a program asks.
  auto render = [size, view = chart](FigureExport& e, const QString& format) {
    LegendKeeper keep(e.state_, true);
    if (format == QStringLiteral("image/svg+xml"))
      return SvgOf(size, [view](QPainter& p) { view->Draw(p, view->rect()); });
    return PngBytes(view->CopyBitmap());
  };
  QGuiApplication::clipboard()->setMimeData(
      new FigureMimeData(device.Bytes(), self_, DrawingFingerprint(), render));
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

void FigureExport::SaveFigure(const QString& path, FigureFileType format, int dpi) {
  const FigureLayout layout = CurrentLayout();
  if (layout.Parts.empty()) return;
  LegendKeeper keeper(state_, true);
  const std::shared_ptr<Progress> progress = StartProgress();
  if (format == FigureFileType::Png) {
    // Refused before any file is opened.
    const QImage image = RenderPng(layout, dpi, progress.get());
    FigureFile file(path);
    file.FailWritesOnCancel();
    file.ReportWrites(progress.get());
    if (!image.save(&file, "PNG", PngQuality)) {
      file.ThrowIfCancelled();  // the cancel is what made the writing fail
      throw std::runtime_error(CannotWriteMessage(path).toStdString());
    }
    file.Commit();
    return;
  }
  FigureFile file(path);
  // A cancelled drawing leaves through the painter's end, which still makes the writer write.
  auto draw = [&](QPainter& painter) {
    try {
      Draw(painter, layout, progress.get());
    } catch (const WorkCancelled&) {
      file.Abandon();
      throw;
    }
    file.ReportWrites(progress.get());
  };
  if (format == FigureFileType::Svg) {
    SvgDevice svg(file, layout.Size.width(), layout.Size.height());
    {
      QPainter painter(&svg);
      draw(painter);
    }
  } else {
    QPdfWriter pdf(&file);
    pdf.setResolution(EmfDevice::Dpi);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(QPageSize(QSizeF(layout.Size.width() * 72.0 / EmfDevice::Dpi,
                                     layout.Size.height() * 72.0 / EmfDevice::Dpi),
                              QPageSize::Point));
    {
      VectorTarget target(pdf);
      QPainter painter(&target);
      // What is left after the drawing, the compression of the page and the writing, is
      // counted in bytes.
      draw(painter);
    }
  }
  file.Commit();
}

void FigureExport::SaveFigureItemClick(DialogHost& host) {
  if (state_.ViewSet < 1 || state_.ViewSet > 3) return;
  static const char* const extensions[] = {"pdf", "svg", "png"};
  const int index = std::clamp(FigureDialog.FilterIndex, 1, 3);
  const QString ext = QLatin1String(extensions[index - 1]);
  FigureDialog.FilterIndex = index;
  FigureDialog.DefaultExt = ext;
  FigureDialog.FileName = ChangeFileExt(ProposedFigureName(state_.DataFileName, state_.ViewSet),
                                        QLatin1Char('.') + ext);
  if (!host.ExecuteSave(FigureDialog)) return;
  const int chosen = std::clamp(FigureDialog.FilterIndex, 1, 3);
  const FigureFileType format = chosen == 1   ? FigureFileType::Pdf
                                : chosen == 2 ? FigureFileType::Svg
                                              : FigureFileType::Png;
  int dpi = EmfDevice::Dpi;
  if (format == FigureFileType::Png) {
    if (!host.ExecuteChoice(DpiDialog)) return;
    dpi = DpiDialog.Items.value(DpiDialog.Index).toInt();
    if (dpi <= 0) return;
  }
  SaveFigure(FigureDialog.FileName, format, dpi);
}

}  // namespace velna
