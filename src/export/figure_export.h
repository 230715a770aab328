// The figure leaves the program: the views of the current view set drawn at a fixed scale into
// one enhanced metafile (a file, or the clipboard), single views copied to the clipboard as a
// metafile or a bitmap of their screen size, and the same figure as SVG, PDF or PNG.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dialog_host.h"
#include "state/map_state.h"

class QMimeData;
class QPainter;

namespace velna {

class Chart;
class MapViews;

// The views of a figure, in the order they are drawn, each into its rectangle.
enum class FigureView { Map, WestEast, SouthNorth, Corner };  // Chart1, Chart2, Chart3, Chart0
struct FigurePart {
  FigureView View;
  QRect Rect;
};
struct FigureLayout {
  QSize Size;  // the metafile's frame in pixels
  std::vector<FigurePart> Parts;
};

// The horizontal map alone: 1600 x M wide, Nearest(1600 x ratio) x M high, drawn whole.
FigureLayout HChartLayout(double aspectRatio, int magnification);
// The two profiles one above the other: the west-east band (0, 0)-(We - 1, 299) over the
// south-north band (0, 299)-(Ws - 1, 599); the frame 600 x M high, We x M wide (Ws when the
// south-north profile is the wider one).
FigureLayout VChartLayout(double aspectRatio, int magnification);
// The three-view figure: the map 1200 wide at (P, P), the west-east band over its top
// overlapping it by D, the south-north band at its left, the corner chart at (0, 0).
FigureLayout ThreeDLayout(double aspectRatio, int magnification);
// The layout of view set 1, 2 or 3; any other view set has no parts and an empty size.
FigureLayout LayoutForViewSet(int viewSet, double aspectRatio, int magnification);

// The proposed file name of a saved figure: DataFileName's name without folder and
// extension, then "-H.emf", "-V.emf" or "-3D.emf" by view set (nothing for view set 0).
QString ProposedFigureName(const QString& dataFileName, int viewSet);

// The clipboard formats of a metafile: the EMF bytes under the three names office programs
// look for, and the SVG of the same drawing.
QMimeData* MetafileMimeData(const QByteArray& emf, const QByteArray& svg);
// The clipboard names of the metafile formats, the first the one LibreOffice matches whole.
QStringList MetafileFormats();

// The formats a figure is saved in besides the metafile.
enum class FigureFileType { Pdf, Svg, Png };
// The resolutions offered for a bitmap figure, and the one selected first.
inline constexpr int FigureDpis[] = {96, 150, 300, 600};
inline constexpr int DefaultFigureDpi = 300;
// The pixel size of a figure of `size` pixels at 96 dpi drawn at `dpi`, the same physical size.
QSize FigurePixels(QSize size, int dpi);
// The largest bitmap figure: each side at most 32767 pixels (the painter's and many readers'
// limit) and at most 1 GiB of pixels in memory. Throws std::runtime_error naming the size.
void CheckBitmapSize(QSize pixels, int dpi);

// The steps of an export's progress: drawing the views (counted in the points of their
// series), then writing what the file's writer still holds (counted in bytes).
QString FigureDrawingStep();
QString FigureWritingStep();

// Writes a figure's bytes to a file atomically; a failure throws std::runtime_error
// "<path> に書き込めません" and leaves any old file whole.
void WriteFigure(const QString& path, const QByteArray& bytes);

class FigureExport {
 public:
  // state and views outlive this object.
  FigureExport(MapState& state, MapViews& views);
  ~FigureExport();
  FigureExport(const FigureExport&) = delete;
  FigureExport& operator=(const FigureExport&) = delete;

  // target: a file name, or exactly "emf" for the clipboard.
  void SaveHChart(const QString& target);
  void Save2VChart(const QString& target);
  void Save3DChart(const QString& target);  // keeps and restores LegendX / LegendY

  // File menu "図をEMF形式で保存": the shared save dialog with the EMF filter and the proposed
  // name, then the view set's method; a cancel does nothing, and so does view set 0.
  void SaveToEMFItemClick(SharedDialogs& dialogs);
  // Edit menu "図をクリップボードへ": view set 1 copies the map at its screen size
  // (EMFCopyTo_C1Click), 2 and 3 go through Save2VChart / Save3DChart with "emf"; 0 nothing.
  void CopyEMFItemClick();

  // Context menus: a view as a metafile of max(1, w - 1) x max(1, h - 1) with the view drawn
  // into its client rectangle, or as a bitmap of its client size (the bitmap alone).
  void EMFCopyTo_C1Click();
  void EMFCopyTo_C2Click();
  void EMFCopyTo_C3Click();
  void BMPCopyTo_C1Click();
  void BMPCopyTo_C2Click();
  void BMPCopyTo_C3Click();

  // File menu "図をPDF・SVG・PNG形式で保存": a save dialog of its own with the PDF, SVG and PNG
  // filters (its state kept between commands) and the metafile's proposed name with the
  // chosen format's extension; the format is the chosen filter's; a PNG asks its resolution
  // (96, 150, 300, 600 dpi; 300 at first). A cancel does nothing, and so does view set 0.
  void SaveFigureItemClick(DialogHost& host);
  FileDialogState FigureDialog;
  ChoiceDialogState DpiDialog;

  // The whole figure of the current view set, laid out as the metafile, as SVG, PDF or PNG
  // (written straight into the file's temporary copy, renamed over the target at the end;
  // masked lines are drawn plainly in SVG and PDF; SVG text as glyph outlines, PDF with its
  // fonts embedded; PNG at dpi with the figure's physical size). Nothing is written before the
  // first build (view set 0).
  void SaveFigure(const QString& path, FigureFileType format, int dpi = 96);
  void SaveFigureSvg(const QString& path) { SaveFigure(path, FigureFileType::Svg); }
  void SaveFigurePdf(const QString& path) { SaveFigure(path, FigureFileType::Pdf); }
  void SaveFigurePng(const QString& path, int dpi = 96) {
    SaveFigure(path, FigureFileType::Png, dpi);
  }

  // Where the exports show their progress (the window's dialog host): a drawing that takes
  // longer than half a second shows how far it got and can be cancelled; a cancelled export
  // (WorkCancelled) writes no file, leaves an old file of the name and the clipboard as they
  // were. Null: no progress and nothing to cancel (the command line). The clipboard's formats
  // made later, when a program asks for them, have no progress.
  DialogHost* ProgressHost = nullptr;

  // A metafile larger than this is refused (4 GB less a byte; smaller for tests).
  void SetMetafileSizeLimit(std::uint64_t bytes) { metafileLimit_ = bytes; }

  // The metafile and SVG of a layout, as the methods above make them (for tests and callers
  // that want the bytes). A metafile over the size limit throws std::runtime_error naming
  // its size.
  // With a progress, the drawing reports its step ("図を書き出しています", counted in the points
  // of the views' series) and a cancel throws WorkCancelled.
  QByteArray RenderEmf(const FigureLayout& layout, Progress* progress = nullptr);
  QByteArray RenderSvg(const FigureLayout& layout);
  QImage RenderPng(const FigureLayout& layout, int dpi, Progress* progress = nullptr);

  // A fingerprint of what the views would draw now (their series, axes and sizes and the
  // legend's state): the clipboard's formats made on request are made only while it is the
  // one of the copy.
  std::uint64_t DrawingFingerprint() const;

 private:
  Chart* ChartOf(FigureView view) const;
  void Draw(QPainter& painter, const FigureLayout& layout, Progress* progress = nullptr);
  std::shared_ptr<Progress> StartProgress() const;
  void Deliver(const FigureLayout& layout, const QString& target, bool keepLegend);
  void CopyViewEmf(Chart* chart);
  void CopyViewBitmap(Chart* chart);
  FigureLayout CurrentLayout() const;
  void DrawInto(QPaintDevice& device, const FigureLayout& layout);

  MapState& state_;
  MapViews& views_;
  std::uint64_t metafileLimit_ = 0xFFFFFFFFu;
  // Lets a clipboard copy outlive this object: it then offers the metafile alone.
  std::shared_ptr<FigureExport*> self_;
};

}  // namespace velna
