// The data editor's list of the lines the last plotting pass did not plot, with the reason
// of each: choosing an entry puts the editor's caret on that line. The entries are formatted
// when they come into sight, so a report of a million lines costs the report alone.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <memory>

#include "data/record_report.h"

namespace velna {

class RecordStore;

class RecordReportModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit RecordReportModel(const RecordStore& store, QObject* parent = nullptr);

  void SetReport(const RecordReport& report);
  const RecordReport& Report() const { return report_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const RecordStore& store_;
  RecordReport report_;
};

class RecordReportList : public QListView {
  Q_OBJECT

 public:
  explicit RecordReportList(const RecordStore& store, QWidget* parent = nullptr);

  // Shows the report's lines; the list hides itself when every record plotted.
  void ShowReport(const RecordReport& report);
  RecordReportModel& Model() { return *model_; }

 signals:
  // The store line of the entry the user chose (a click or Enter).
  void LineChosen(qsizetype line);

 private:
  RecordReportModel* model_;
};

}  // namespace velna
