/*
 * Shows the lines a pass skipped, followed by the rows of a table that gave no record, as one flat
 * list. The model keeps copies of both but only a reference to the store, which must outlive it,
 * and builds an entry's text when the view asks for it. A chosen entry goes back through its
 * UserRole value to the LineChosen signal. SetReport drops the table rows, so a table's rows have
 * to be set after the report.
 */
#include "data/record_report_list.h"

#include <QFileInfo>
#include <climits>

#include "data/record_store.h"

namespace velna {

RecordReportModel::RecordReportModel(const RecordStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

void RecordReportModel::SetReport(const RecordReport& report) {
  beginResetModel();
  report_ = report;
  tablePath_.clear();
  tableRows_.clear();
  tableCategories_.clear();
  endResetModel();
}

void RecordReportModel::SetTableRows(const QString& path, const std::vector<RowProblem>& rows,
                                     const std::vector<CategoryValue>& categories) {
  // report_ stays as it is: the new rows replace only those of an earlier table.
  beginResetModel();
  tablePath_ = path;
  tableRows_ = rows;
  tableCategories_ = categories;
  endResetModel();
}

int RecordReportModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Qt counts rows in int, so entries past INT_MAX are not listed.
  return int(std::min<std::size_t>(report_.Skipped.size() + tableRows_.size(), INT_MAX));
}

QVariant RecordReportModel::data(const QModelIndex& index, int role) const {
  // The row check also guards the vector accesses below against an index kept from a longer
  // report.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::size_t row = std::size_t(index.row());
  if (row >= report_.Skipped.size()) {
    // Table rows are numbered on from the skipped lines: with 3 skipped lines, row 4 is
    // tableRows_[1].
    const RowProblem& problem = tableRows_[row - report_.Skipped.size()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
      return QStringLiteral("%1 の %2 行: %3")
          .arg(QFileInfo(tablePath_).fileName())
          .arg(problem.Row)
          .arg(RowProblemReason(problem, tableCategories_));
    }
    // A negative line marks an entry with no place in the store; the list's choose handler drops
    // it.
    if (role == Qt::UserRole) return QVariant::fromValue(qlonglong(-1));
    return {};
  }
  const SkippedLine& skipped = report_.Skipped[row];
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return SkippedLineText(store_, skipped);
  if (role == Qt::UserRole) return QVariant::fromValue(qlonglong(skipped.Line));
  return {};
}

RecordReportList::RecordReportList(const RecordStore& store, QWidget* parent)
    : QListView(parent), model_(new RecordReportModel(store, this)) {
  setObjectName(QStringLiteral("ReportList"));
  setModel(model_);
  // Every entry is one line of one height: the view need not measure a million of them.
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setToolTip(QStringLiteral("描画されなかった行: 選ぶとその行へ移ります"));
  const auto choose = [this](const QModelIndex& index) {
    // The invalid index is tested first because its data would convert to 0, a real line.
    const qlonglong line = index.isValid() ? index.data(Qt::UserRole).toLongLong() : -1;
    if (line >= 0) emit LineChosen(qsizetype(line));
  };
  connect(this, &QListView::clicked, this, choose);
  connect(this, &QListView::activated, this, choose);
  hide();
}

void RecordReportList::ShowReport(const RecordReport& report) {
  model_->SetReport(report);
  setVisible(model_->rowCount() > 0);
}

void RecordReportList::ShowTableRows(const QString& path, const std::vector<RowProblem>& rows,
                                     const std::vector<CategoryValue>& categories) {
  model_->SetTableRows(path, rows, categories);
  // Counts the report's lines as well, so an empty table does not hide a list that still has
  // skipped lines.
  setVisible(model_->rowCount() > 0);
}

}  // namespace velna
