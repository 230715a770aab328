// The base-map reader on arbitrary bytes: the first byte chooses the views drawn, the rest is
// the file. Reading must end without a crash or a hang; a number that does not convert is
// the one error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chart/series.h"
#include "platform/convert.h"
#include "views/base_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  velna::MapState state;
  state.CoastColor = 1;
  state.BoundaryColor = 2;
  state.MapLineWidth = 1;
  velna::LineSeries h0(QStringLiteral("h0")), w0(QStringLiteral("w0")), s0(QStringLiteral("s0"));
  try {
    velna::DrawMapLinesFromText(text, flags & 1, flags & 2, flags & 4, state, h0, w0, s0);
  } catch (const velna::ConvertError&) {
  }
  // Every line gives at most one map point or two profile points (a step and the point).
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (h0.Count() > lines || w0.Count() > 2 * lines || s0.Count() > 2 * lines) __builtin_trap();
  return 0;
}
