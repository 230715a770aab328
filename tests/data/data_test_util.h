// Helpers of the data tests: files written as bytes, and the eighteen category series.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "state/map_state.h"
#include "chart/series.h"
#include "data/record_store.h"

namespace velna::test {

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return file.readAll();
}

inline std::vector<std::string> Lines(const RecordStore& store) {
  std::vector<std::string> lines;
  for (qsizetype i = 0; i < store.Count(); ++i) {
    const QByteArrayView line = store.Line(i);
    lines.emplace_back(line.data(), std::size_t(line.size()));
  }
  return lines;
}

// The eighteen category series, wired into a category table as the views do it.
struct CategorySeries {
  std::vector<std::unique_ptr<PointSeries>> owned;
  CategoryTable table{};

  CategorySeries() {
    for (int k = 1; k <= MaxCategories; ++k) {
      for (PointSeries** slot : {&table[k].H, &table[k].W, &table[k].S}) {
        owned.push_back(std::make_unique<PointSeries>(QStringLiteral("series")));
        *slot = owned.back().get();
      }
    }
  }
};

// A map state drawing the whole of Japan, standard-square precision, distinct marks.
inline MapState JapanState() {
  MapState state;
  state.LonWest = 122;
  state.LatSouth = 20;
  state.LonEast = 154;
  state.LatNorth = 46;
  state.HeightMin = 0;
  state.HeightMax = 4000;
  state.GridSize = 1;
  for (int k = 1; k <= MaxCategories; ++k) {
    state.CategoryMarks[k].Style = k;
    state.CategoryMarks[k].Size = k + 1;
    state.CategoryMarks[k].FillColor = Colour(0x100000 * k + 0x20);
    state.CategoryMarks[k].RimColor = k % 2 ? 0 : state.CategoryMarks[k].FillColor;
  }
  return state;
}

}  // namespace velna::test
