/*
 * Turns the outcome of a plotting pass into the Japanese text the user reads, looking each skipped
 * line up in the store by its index, so the store must still hold the lines the pass saw.
 */
#include "data/record_report.h"

#include <numeric>

#include "data/record_store.h"
#include "platform/cp932.h"

namespace velna {

// Entry 0 is summed too, so it must stay zero. The qsizetype(0) start makes the sum run in
// qsizetype instead of int.
qsizetype RecordReport::PlottedCount() const {
  return std::accumulate(Plotted.begin(), Plotted.end(), qsizetype(0));
}

QString ReasonText(const SkippedLine& skipped) {
  switch (skipped.Reason) {
    case SkipReason::NoCategoryYet:
      return QStringLiteral("最初の区分の見出し行より前にあります");
    case SkipReason::AfterSixthCategory:
      return QStringLiteral("7 番目以降の区分です (区分は 6 つまで)");
    case SkipReason::Record:
      break;
  }
  // Only SkipReason::Record gets here; for the other reasons Fault is ignored.
  switch (skipped.Fault) {
    case RecordFault::BadLatitude:
      return QStringLiteral("緯度が数値ではありません");
    case RecordFault::BadLongitude:
      return QStringLiteral("経度が数値ではありません");
    case RecordFault::BadElevation:
      return QStringLiteral("標高が数値ではありません");
    case RecordFault::BadCode:
      return QStringLiteral("メッシュコードが数値ではありません");
    case RecordFault::BadElevationCode:
      return QStringLiteral("標高コードが数値ではありません");
    case RecordFault::CodeTooShort:
      return QStringLiteral("メッシュコードがこの点精度には短すぎます");
    case RecordFault::CodeTooLong:
      return QStringLiteral("メッシュコードが長すぎます (11 桁以上)");
    case RecordFault::RejectedNinthDigit:
      return QStringLiteral("メッシュコードの 9 桁目がこの点精度の区画を表しません");
    case RecordFault::OutsideRange:
      return QStringLiteral("描画範囲の外です");
    case RecordFault::ValueTooLarge:
      return QStringLiteral("値が大きすぎて区画に置けません");
    case RecordFault::None:
      break;
  }
  return QStringLiteral("読めません");
}

QString ReportSummary(const RecordReport& report) {
  if (report.Skipped.empty()) return QString();
  return QStringLiteral("%1 件を描画, %2 件は描画されません")
      .arg(report.PlottedCount())
      .arg(qsizetype(report.Skipped.size()));
}

QString SkippedLineText(const RecordStore& store, const SkippedLine& skipped, qsizetype firstLine) {
  // An index past the store's end, as after lines were removed, gives an empty text instead of a
  // read outside the buffer.
  const QString line =
      skipped.Line < store.Count() ? Cp932Decode(store.Line(skipped.Line)) : QString();
  return QStringLiteral("%1 行目: %2: %3")
      .arg(skipped.Line - firstLine + 1)
      .arg(line, ReasonText(skipped));
}

}  // namespace velna
