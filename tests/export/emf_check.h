// Structural checks of a metafile that every file we write must pass.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "emf_reader.h"

namespace velna::testing {

// Header totals agree with the records, every record is padded to four bytes, the file ends
// with EOF, SAVEDC/RESTOREDC pair up, and objects are used by the rules of the object table:
// a handle is below nHandles, created into a free slot, selected only while it exists, and
// never deleted while selected (also in a saved state a RESTOREDC would bring back).
inline void ExpectWellFormed(const QByteArray& bytes) {
  EmfReader r(bytes);
  ASSERT_FALSE(r.Records.empty());
  EXPECT_EQ(r.Records.front().Type, EmrHeader);
  EXPECT_EQ(r.Records.front().Size, 108u);
  EXPECT_EQ(r.Signature(), 0x464D4520u);
  EXPECT_EQ(r.NBytes(), std::uint32_t(bytes.size()));
  EXPECT_EQ(r.NRecords(), std::uint32_t(r.Records.size()));
  EXPECT_EQ(r.Records.back().Type, EmrEof);
  EXPECT_EQ(r.TrailingBytes, 0u);

  enum Kind { Pen, Brush, Font };
  std::map<std::uint32_t, Kind> live;
  using Selection = std::array<std::uint32_t, 3>;  // 0: a stock object
  std::vector<Selection> saved;
  Selection selected{0, 0, 0};
  auto isSelectedAnywhere = [&](std::uint32_t h) {
    for (std::uint32_t s : selected)
      if (s == h) return true;
    for (const Selection& sel : saved)
      for (std::uint32_t s : sel)
        if (s == h) return true;
    return false;
  };
  for (const EmfRecord& rec : r.Records) {
    SCOPED_TRACE(::testing::Message() << "record type " << rec.Type << " at " << rec.Offset);
    EXPECT_EQ(rec.Size % 4, 0u);
    switch (rec.Type) {
      case EmrExtCreatePen:
      case EmrCreateBrushIndirect:
      case EmrExtCreateFontIndirectW: {
        const std::uint32_t h = r.Arg(rec);
        EXPECT_GE(h, 1u);
        EXPECT_LT(h, r.NHandles());
        EXPECT_EQ(live.count(h), 0u) << "slot in use";
        live[h] = rec.Type == EmrExtCreatePen          ? Pen
                  : rec.Type == EmrCreateBrushIndirect ? Brush
                                                       : Font;
        break;
      }
      case EmrSelectObject: {
        const std::uint32_t h = r.Arg(rec);
        if (h & 0x80000000u) {
          const std::uint32_t stock = h & 0x7FFFFFFFu;
          const int kind = stock <= 5 ? Brush : stock <= 8 ? Pen : Font;
          selected[std::size_t(kind)] = 0;
        } else {
          ASSERT_EQ(live.count(h), 1u) << "selects a handle that does not exist";
          selected[std::size_t(live[h])] = h;
        }
        break;
      }
      case EmrDeleteObject: {
        const std::uint32_t h = r.Arg(rec);
        ASSERT_EQ(live.count(h), 1u) << "deletes a handle that does not exist";
        EXPECT_FALSE(isSelectedAnywhere(h)) << "deletes a selected object";
        live.erase(h);
        break;
      }
      case EmrSaveDc:
        saved.push_back(selected);
        break;
      case EmrRestoreDc:
        ASSERT_FALSE(saved.empty()) << "RESTOREDC without SAVEDC";
        EXPECT_EQ(r.I32(rec.Offset + 8), -1);
        selected = saved.back();
        saved.pop_back();
        break;
      default:
        break;
    }
  }
  EXPECT_TRUE(saved.empty()) << "SAVEDC left open";
}

}  // namespace velna::testing
