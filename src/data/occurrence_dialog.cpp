/*
 * Lets the user pick which columns of an occurrence table hold the position, the elevation and the
 * category, and which category values to take under which legend names. The constructor fills the
 * boxes with guessed columns and reads the table once; each later change of a box reads it again
 * through Rescan. Read stores the columns, the scan and its error together, then rebuilds the
 * category list and has UpdateState enable or disable OK. A cancelled reading changes none of
 * these, so list and boxes go on describing the last finished one.
 */
#include "data/occurrence_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "platform/dialog_host.h"
#include "platform/guard.h"
#include "platform/progress.h"

namespace velna {

namespace {

// The category list shows the most frequent values; a download of thousands of species
// needs no list of thousands of rows to pick six.
constexpr int kListedValues = 500;
// Both the rows FillCategories ticks and the limit in Problem, so the default choice never exceeds
// what can be accepted.
constexpr int kMaxChosen = 6;

// Item 0 of a box is "(なし)", so column -1 selects item 0 and column 0 selects item 1. ColumnOf is
// the inverse; the two must change together.
void SetColumn(QComboBox* box, int column) {
  box->setCurrentIndex(column + 1);
}

int ColumnOf(const QComboBox* box) {
  return box->currentIndex() - 1;
}

}  // namespace

QString OccurrenceProgressTitle() {
  return QStringLiteral("出現記録の表を読み込む");
}

QString OccurrenceReadingStep() {
  return QStringLiteral("出現記録の表を読み込んでいます");
}

// The table is read before the constructor returns, and a cancel then leaves it as WorkCancelled,
// so no dialog comes into being. progressHost may be null.
OccurrenceDialog::OccurrenceDialog(TableLayout layout, QWidget* parent, DialogHost* progressHost)
    : QDialog(parent), layout_(std::move(layout)), progressHost_(progressHost) {
  setWindowTitle(QStringLiteral("出現記録の表を読み込む"));
  auto* top = new QVBoxLayout(this);
  FileLabel = new QLabel(QDir::toNativeSeparators(layout_.Path), this);
  FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(FileLabel);

  auto* form = new QFormLayout;
  auto box = [&](QComboBox*& target, const QString& label) {
    target = new QComboBox(this);
    target->addItem(QStringLiteral("(なし)"));
    // Numbers shown count from 1. The number goes in before the name, so a "%" in a column name is
    // not taken for a place marker.
    for (int i = 0; i < layout_.Columns.size(); ++i)
      target->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(layout_.Columns[i]));
    form->addRow(label, target);
  };
  box(LatitudeBox, QStringLiteral("緯度の列"));
  box(LongitudeBox, QStringLiteral("経度の列"));
  box(GridCodeBox, QStringLiteral("メッシュコードの列 (緯度・経度がないとき)"));
  box(ElevationBox, QStringLiteral("標高の列 (m)"));
  box(MinElevationBox, QStringLiteral("最低標高の列 (m)"));
  box(MaxElevationBox, QStringLiteral("最高標高の列 (m)"));
  box(CategoryBox, QStringLiteral("分類 (凡例) の列"));
  top->addLayout(form);

  CategoryList = new QTableWidget(0, 2, this);
  CategoryList->setHorizontalHeaderLabels(
      {QStringLiteral("値 (行数)"), QStringLiteral("凡例の名前")});
  CategoryList->horizontalHeader()->setStretchLastSection(true);
  CategoryList->verticalHeader()->hide();
  CategoryList->setMinimumSize(480, 200);
  top->addWidget(CategoryList, 1);

  SummaryLabel = new QLabel(this);
  NoteLabel = new QLabel(this);
  NoteLabel->setWordWrap(true);
  NoteLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  top->addWidget(SummaryLabel);
  top->addWidget(NoteLabel);

  auto* mode = new QHBoxLayout;
  ReplaceButton = new QRadioButton(QStringLiteral("今の分布データと置き換える"), this);
  AppendButton = new QRadioButton(QStringLiteral("今の分布データに追加する"), this);
  // Both buttons have the dialog as parent, which makes them exclude each other.
  ReplaceButton->setChecked(true);
  mode->addWidget(ReplaceButton);
  mode->addWidget(AppendButton);
  top->addLayout(mode);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &OccurrenceDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &OccurrenceDialog::reject);

  // The guess; a name that stands in two columns is left for the user to pick.
  std::vector<ColumnAmbiguity> ambiguities;
  const OccurrenceColumns guess = GuessColumns(layout_, &ambiguities);
  for (const ColumnAmbiguity& a : ambiguities) {
    if (!ambiguityNote_.isEmpty()) ambiguityNote_ += u'\n';
    ambiguityNote_ += a.Message;
  }
  // Set before the signals are connected; otherwise each guessed column would start a reading of
  // its own.
  SetColumn(LatitudeBox, guess.Latitude);
  SetColumn(LongitudeBox, guess.Longitude);
  SetColumn(GridCodeBox, guess.GridCode);
  SetColumn(ElevationBox, guess.Elevation);
  SetColumn(MinElevationBox, guess.MinElevation);
  SetColumn(MaxElevationBox, guess.MaxElevation);
  SetColumn(CategoryBox, guess.Category);
  for (QComboBox* b : {LatitudeBox, LongitudeBox, GridCodeBox, ElevationBox, MinElevationBox,
                       MaxElevationBox, CategoryBox}) {
    connect(b, &QComboBox::currentIndexChanged, this, [this] { Rescan(); });
  }
  // Filling the table emits itemChanged too, while later cells still have no item; Chosen would
  // then follow a null pointer. filling_ keeps UpdateState out until the rows are complete.
  connect(CategoryList, &QTableWidget::itemChanged, this, [this] {
    if (!filling_) UpdateState();
  });
  // Not Rescan: there is no earlier reading yet to go back to.
  Read();
}

OccurrenceDialog::~OccurrenceDialog() = default;

// The columns the boxes show now. read_ holds those of the last finished reading, and the two
// differ while a new one runs.
OccurrenceColumns OccurrenceDialog::Columns() const {
  OccurrenceColumns c;
  c.Latitude = ColumnOf(LatitudeBox);
  c.Longitude = ColumnOf(LongitudeBox);
  c.GridCode = ColumnOf(GridCodeBox);
  c.Elevation = ColumnOf(ElevationBox);
  c.MinElevation = ColumnOf(MinElevationBox);
  c.MaxElevation = ColumnOf(MaxElevationBox);
  c.Category = ColumnOf(CategoryBox);
  return c;
}

void OccurrenceDialog::Rescan() {
  try {
    Read();
  } catch (const WorkCancelled&) {
    // The user stopped the new reading: the dialog shows the one before, boxes included.
    for (auto [box, column] : {std::pair{LatitudeBox, read_.Latitude},
                               {LongitudeBox, read_.Longitude},
                               {GridCodeBox, read_.GridCode},
                               {ElevationBox, read_.Elevation},
                               {MinElevationBox, read_.MinElevation},
                               {MaxElevationBox, read_.MaxElevation},
                               {CategoryBox, read_.Category}}) {
      // Without the blocker, putting a box back would start another reading.
      const QSignalBlocker quiet(box);
      SetColumn(box, column);
    }
  }
}

// Works on locals until the scan has ended. WorkCancelled passes through with the members
// untouched; another std::exception becomes scanError_ with scan_ empty, and the new columns are
// kept.
void OccurrenceDialog::Read() {
  const OccurrenceColumns columns = Columns();
  std::optional<OccurrenceScan> scan;
  QString error;
  {
    BusyCursorScope busy;
    const std::shared_ptr<Progress> progress =
        progressHost_ ? progressHost_->StartProgress(OccurrenceProgressTitle()) : nullptr;
    ProgressStep step(progress.get(), OccurrenceReadingStep(), QFileInfo(layout_.Path).size());
    try {
      scan = ScanOccurrences(layout_, columns, [&step](qint64 done, qint64) {
        step.Tick(done);  // a cancel leaves the reading as WorkCancelled
        return true;
      });
      // Still ahead of the assignments below, so a cancel reported here also keeps the former
      // reading.
      step.Check();
    } catch (const WorkCancelled&) {
      throw;
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
  }
  read_ = columns;
  scan_ = std::move(scan);
  scanError_ = error;
  FillCategories();
  UpdateState();
}

// Rebuilds the list from scan_, so ticks and names the user entered are lost after each finished
// reading. With 3000 values, 500 rows appear and the first 6 are ticked; with 4 values, all 4 are.
void OccurrenceDialog::FillCategories() {
  filling_ = true;
  CategoryList->setRowCount(0);
  if (scan_) {
    const int rows = int(std::min<std::size_t>(scan_->Categories.size(), kListedValues));
    CategoryList->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
      const CategoryValue& value = scan_->Categories[std::size_t(r)];
      const QString shown = value.Value.isEmpty() ? QStringLiteral("(空欄)") : value.Value;
      auto* item = new QTableWidgetItem(QStringLiteral("%1 (%2)").arg(shown).arg(value.Rows));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(r < kMaxChosen ? Qt::Checked : Qt::Unchecked);
      CategoryList->setItem(r, 0, item);
      // The name starts as the raw value: for a blank one it is empty, not "(空欄)".
      auto* name = new QTableWidgetItem(value.Value);
      name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
      CategoryList->setItem(r, 1, name);
    }
    CategoryList->resizeColumnToContents(0);
    QString summary = QStringLiteral("データの行 %1、位置のある行 %2、位置のない行 %3")
                          .arg(scan_->DataRows)
                          .arg(qint64(scan_->Records.size()))
                          .arg(qint64(scan_->Problems.size()));
    if (scan_->Categories.size() > std::size_t(kListedValues)) {
      summary += QStringLiteral("、分類の値 %1 (多い順に %2 まで表示)")
                     .arg(qint64(scan_->Categories.size()))
                     .arg(kListedValues);
    }
    SummaryLabel->setText(summary);
  } else {
    SummaryLabel->clear();
  }
  filling_ = false;
}

// Rows stand in the order of scan_->Categories, so the row number stored with each name is also
// the index there. Sorting the table would break this.
std::vector<ChosenCategory> OccurrenceDialog::Chosen() const {
  std::vector<ChosenCategory> chosen;
  for (int r = 0; r < CategoryList->rowCount(); ++r) {
    if (CategoryList->item(r, 0)->checkState() != Qt::Checked) continue;
    chosen.push_back({r, CategoryList->item(r, 1)->text()});
  }
  return chosen;
}

bool OccurrenceDialog::AppendChosen() const {
  return AppendButton->isChecked();
}

// Returns the first obstacle found, or an empty string when the choice can be accepted. Seven
// ticked rows, for example, give "分類は 6 つまでです (いま 7 つ)".
QString OccurrenceDialog::Problem() const {
  if (!scan_) return scanError_;
  const std::vector<ChosenCategory> chosen = Chosen();
  if (chosen.empty()) return QStringLiteral("分類を 1 つ以上選んでください");
  if (chosen.size() > std::size_t(kMaxChosen))
    return QStringLiteral("分類は %1 つまでです (いま %2 つ)").arg(kMaxChosen).arg(chosen.size());
  for (const ChosenCategory& c : chosen) {
    QByteArray line;
    // Only the result matters here; the encoded line is dropped.
    if (!CategoryHeaderLine(c.Name, line))
      return QStringLiteral("凡例の名前「%1」には Shift-JIS で表せない文字があります").arg(c.Name);
  }
  return {};
}

// The note on ambiguous columns stays in front for the dialog's lifetime, even after the user has
// picked one. It does not disable OK; only a problem does.
void OccurrenceDialog::UpdateState() {
  const QString problem = Problem();
  QString note = ambiguityNote_;
  if (!problem.isEmpty()) note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + problem;
  NoteLabel->setText(note);
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

// Checks again, so a call that does not come from the OK button meets the same conditions. With a
// problem left, the dialog stays open and shows it.
void OccurrenceDialog::accept() {
  UpdateState();
  if (!Problem().isEmpty()) return;
  QDialog::accept();
}

}  // namespace velna
