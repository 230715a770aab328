// What a plotting pass did with the store's lines: how many records each category plotted,
// and every line that did not plot, with the reason. A user with thousands of herbarium
// records sees which of them are missing from the map and why.
//
// The report holds line numbers and reasons only, never copies of the lines: the text is in
// the store, so a pass over a million failing lines costs a few megabytes.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

#include "geo/record_fault.h"
#include "state/map_state.h"

namespace velna {

class RecordStore;

enum class SkipReason : unsigned char {
  Record,              // a record that gave no point: the fault says why
  NoCategoryYet,       // a record before the first category header
  AfterSixthCategory,  // a line after the header of a seventh category
};

struct SkippedLine {
  qsizetype Line = 0;  // index in the store, from 0
  SkipReason Reason = SkipReason::Record;
  RecordFault Fault = RecordFault::None;
};

struct RecordReport {
  // Records plotted per category, entries 1..6.
  std::array<qsizetype, MaxCategories + 1> Plotted{};
  std::vector<SkippedLine> Skipped;

  qsizetype PlottedCount() const;
};

// The reason in words: "経度が数値ではありません", "描画範囲の外です", ...
QString ReasonText(const SkippedLine& skipped);
// "N 件を描画, M 件は描画されません"; empty when every record plotted.
QString ReportSummary(const RecordReport& report);
// One entry as the user reads it: "12 行目: <the line>: <reason>", the line counted from 1
// after firstLine (the first store line of the file it came from, when not the whole store).
QString SkippedLineText(const RecordStore& store, const SkippedLine& skipped,
                        qsizetype firstLine = 0);

}  // namespace velna
