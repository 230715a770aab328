// The confirmation of an occurrence table before it is read into the records: the columns
// found by name, shown for the user to confirm or change (latitude and longitude, or a
// grid-square code; elevation or minimum and maximum elevation; the category column), the
// category values with their row counts, the six most frequent ticked, each with the legend
// name it will get (editable), and whether the records replace the data or follow it.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

#include "importers/occurrence_table.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace velna {

class DialogHost;

// The progress of reading an occurrence table: the title of the command, the step of the
// reading (counted in bytes of the file).
QString OccurrenceProgressTitle();
QString OccurrenceReadingStep();

class OccurrenceDialog : public QDialog {
  Q_OBJECT

 public:
  // Reads the table once with the guessed columns (ambiguous names left unchosen, with a
  // note). A reading that fails shows its message in the dialog and leaves OK disabled.
  // progressHost (may be null) shows the progress of every reading of the table; a cancel of
  // this first one throws WorkCancelled out of the constructor.
  explicit OccurrenceDialog(TableLayout layout, QWidget* parent = nullptr,
                            DialogHost* progressHost = nullptr);
  ~OccurrenceDialog() override;

  QLabel* FileLabel = nullptr;
  QComboBox* LatitudeBox = nullptr;  // each box: "(なし)" first, then the columns in order
  QComboBox* LongitudeBox = nullptr;
  QComboBox* GridCodeBox = nullptr;
  QComboBox* ElevationBox = nullptr;
  QComboBox* MinElevationBox = nullptr;
  QComboBox* MaxElevationBox = nullptr;
  QComboBox* CategoryBox = nullptr;
  QTableWidget* CategoryList = nullptr;  // column 0: the value and its rows (ticked = chosen),
                                         // column 1: the legend name (editable)
  QLabel* SummaryLabel = nullptr;
  QLabel* NoteLabel = nullptr;  // what stands in the way, in words
  QRadioButton* ReplaceButton = nullptr;
  QRadioButton* AppendButton = nullptr;
  QDialogButtonBox* Buttons = nullptr;

  // The columns the boxes name.
  OccurrenceColumns Columns() const;
  // Reads the table again with the boxes' columns (the boxes call it when changed). A
  // cancelled reading puts the boxes back to the columns of the reading before and keeps
  // what it found.
  void Rescan();
  // The last reading, or null when it failed.
  const OccurrenceScan* Scan() const { return scan_ ? &*scan_ : nullptr; }
  // The ticked values with their legend names, in the list's order.
  std::vector<ChosenCategory> Chosen() const;
  bool AppendChosen() const;

  // Accepts only a usable choice (a reading that worked, one to six categories, names that
  // Shift-JIS can hold); otherwise the note says why and the dialog stays.
  void accept() override;

 private:
  void Read();  // throws WorkCancelled, changing nothing, when the reading is cancelled
  void FillCategories();
  void UpdateState();
  QString Problem() const;  // empty when the choice is usable

  TableLayout layout_;
  DialogHost* progressHost_;
  OccurrenceColumns read_;  // the columns of the last reading, whether it worked or not
  std::optional<OccurrenceScan> scan_;
  QString scanError_;
  QString ambiguityNote_;
  bool filling_ = false;
};

}  // namespace velna
