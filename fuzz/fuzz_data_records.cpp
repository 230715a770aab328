// A data file of any bytes through the loader and a plotting pass: never a crash or hang,
// no comment and no line break left in a stored line, at most six categories, and never
// more points in a view than stored lines.
#include <unistd.h>

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "chart/series.h"
#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "state/map_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velna;
  if (size == 0) return 0;
  static const QString path =
      QStringLiteral("/tmp/velna-fuzz-data-%1.grd").arg(QString::number(getpid()));
  static const int gridSizes[] = {0, 1, 2, 5, 10, 12, 3};
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1));
  }
  RecordStore store;
  try {
    LoadDataFile(store, path, true);
  } catch (const std::runtime_error&) {
    // A line CP932 cannot hold (a file taken for UTF-8 or UTF-16) stops the load with its
    // message; the lines before it stay and must hold as well.
  }
  // Lines break at LF, CR LF and a lone CR.
  std::size_t breaks = 0;
  for (std::size_t i = 1; i < size; ++i)
    breaks += data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'));
  if (std::size_t(store.Count()) > breaks + 1) std::abort();
  for (qsizetype i = 0; i < store.Count(); ++i) {
    const QByteArrayView line = store.Line(i);
    if (line.contains('\n') || line.contains(';')) std::abort();
  }

  MapState state;
  state.LonWest = 122;
  state.LatSouth = 20;
  state.LonEast = 154;
  state.LatNorth = 46;
  state.GridSize = gridSizes[data[0] % 7];
  std::vector<std::unique_ptr<PointSeries>> owned;
  CategoryTable table{};
  for (int k = 1; k <= MaxCategories; ++k)
    for (PointSeries** slot : {&table[k].H, &table[k].W, &table[k].S}) {
      owned.push_back(std::make_unique<PointSeries>(QStringLiteral("s")));
      *slot = owned.back().get();
    }
  PlotOnMap(store, state, table,
            PlotViews{.HorizonMap = (data[0] & 0x10) != 0, .ProfileMap = (data[0] & 0x20) != 0});
  if (state.CategoryCount < 0 || state.CategoryCount > MaxCategories) std::abort();
  for (const auto& series : owned)
    if (series->Count() > std::size_t(store.Count())) std::abort();
  return 0;
}
