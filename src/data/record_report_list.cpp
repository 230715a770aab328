#include "data/record_report_list.h"

#include "data/record_store.h"

namespace velna {

RecordReportModel::RecordReportModel(const RecordStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

void RecordReportModel::SetReport(const RecordReport& report) {
  beginResetModel();
  report_ = report;
  endResetModel();
}

int RecordReportModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return int(std::min<std::size_t>(report_.Skipped.size(), std::size_t(INT_MAX)));
}

QVariant RecordReportModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || std::size_t(index.row()) >= report_.Skipped.size()) return {};
  const SkippedLine& skipped = report_.Skipped[std::size_t(index.row())];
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
    if (index.isValid()) emit LineChosen(qsizetype(index.data(Qt::UserRole).toLongLong()));
  };
  connect(this, &QListView::clicked, this, choose);
  connect(this, &QListView::activated, this, choose);
  hide();
}

void RecordReportList::ShowReport(const RecordReport& report) {
  model_->SetReport(report);
  setVisible(!report.Skipped.empty());
}

}  // namespace velna
