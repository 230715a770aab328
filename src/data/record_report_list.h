// The data editor's list of the lines the last plotting pass did not plot, with the reason
// of each: choosing an entry puts the editor's caret on that line. The entries are formatted
// when they come into sight, so a report of a million lines costs the report alone.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <memory>

#include "data/record_report.h"
#include "importers/occurrence_table.h"

namespace velna {

class RecordStore;

class RecordReportModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit RecordReportModel(const RecordStore& store, QObject* parent = nullptr);

  // The lines of a pass; the rows of an earlier table go with it.
  void SetReport(const RecordReport& report);
  const RecordReport& Report() const { return report_; }
  // The rows of an occurrence table that gave no record, after the pass's lines: they are
  // in no line of the store, so they lead nowhere.
  void SetTableRows(const QString& path, const std::vector<RowProblem>& rows,
                    const std::vector<CategoryValue>& categories);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const RecordStore& store_;
  RecordReport report_;
  QString tablePath_;
  std::vector<RowProblem> tableRows_;
  std::vector<CategoryValue> tableCategories_;
};

class RecordReportList : public QListView {
  Q_OBJECT

 public:
  explicit RecordReportList(const RecordStore& store, QWidget* parent = nullptr);

  // Shows the report's lines; the list hides itself when every record plotted.
  void ShowReport(const RecordReport& report);
  void ShowTableRows(const QString& path, const std::vector<RowProblem>& rows,
                     const std::vector<CategoryValue>& categories);
  RecordReportModel& Model() { return *model_; }

 signals:
  // The store line of the entry the user chose (a click or Enter).
  void LineChosen(qsizetype line);

 private:
  RecordReportModel* model_;
};

}  // namespace velna
