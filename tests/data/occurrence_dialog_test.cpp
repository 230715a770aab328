#include "data/occurrence_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <stdexcept>

#include "data/data_commands.h"
#include "data/plotting.h"
#include "data_test_util.h"
#include "platform/dialog_host.h"
#include "platform/progress.h"
#include "platform/text_encoding.h"

namespace velna {
namespace {

using test::Lines;
using Strings = std::vector<std::string>;

// A small download: three species, a row without coordinates.
const char* const kTable =
    "gbifID\tscientificName\tspecies\tdecimalLatitude\tdecimalLongitude\televation\n"
    "1\tFagus crenata Blume\tFagus crenata\t35.5\t139.5\t1250\n"
    "2\tFagus crenata Blume\tFagus crenata\t36.5\t138.5\t\n"
    "3\tQuercus crispula Blume\tQuercus crispula\t34.5\t135.5\t300\n"
    "4\tAbies mariesii Mast.\tAbies mariesii\t\t\t\n"
    "5\tAbies mariesii Mast.\tAbies mariesii\t36.25\t137.75\t2500\n";

class OccurrenceDialogTest : public testing::Test {
 protected:
  QString Table(const QByteArray& bytes = kTable) {
    const QString path = dir.filePath(QStringLiteral("occurrence.txt"));
    test::WriteBytes(path, bytes);
    return path;
  }
  OccurrenceImportResult Read(const QString& path) {
    return ReadOccurrenceTable(store, PlotTarget{state, series.table, PlotViews{}}, host, path);
  }
  // Queues a script for the confirmation dialog.
  void Script(const std::function<void(OccurrenceDialog&)>& script) {
    host.ModalScripts.push_back(
        [script](QDialog& d) { script(static_cast<OccurrenceDialog&>(d)); });
  }
  static QStringList ListTexts(const OccurrenceDialog& d, int column) {
    QStringList texts;
    for (int r = 0; r < d.CategoryList->rowCount(); ++r)
      texts << d.CategoryList->item(r, column)->text();
    return texts;
  }

  QTemporaryDir dir;
  RecordStore store;
  MapState state = test::JapanState();
  test::CategorySeries series;
  ScriptedDialogHost host;
};

// A download becomes a map in a few clicks: the guessed columns, the species ticked, OK.
TEST_F(OccurrenceDialogTest, AcceptedAsGuessed) {
  store.Append("Herbarium");
  Script([](OccurrenceDialog& d) {
    EXPECT_EQ(d.LatitudeBox->currentText(), QStringLiteral("4: decimalLatitude"));
    EXPECT_EQ(d.LongitudeBox->currentText(), QStringLiteral("5: decimalLongitude"));
    EXPECT_EQ(d.GridCodeBox->currentIndex(), 0);
    EXPECT_EQ(d.ElevationBox->currentText(), QStringLiteral("6: elevation"));
    EXPECT_EQ(d.CategoryBox->currentText(), QStringLiteral("3: species"));
    EXPECT_EQ(ListTexts(d, 0), (QStringList{QStringLiteral("Fagus crenata (2)"),
                                            QStringLiteral("Quercus crispula (1)"),
                                            QStringLiteral("Abies mariesii (1)")}));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(d.CategoryList->item(r, 0)->checkState(), Qt::Checked);
    EXPECT_TRUE(d.SummaryLabel->text().contains(QStringLiteral("位置のない行 1")));
    EXPECT_TRUE(d.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    d.Buttons->button(QDialogButtonBox::Ok)->click();
  });
  const OccurrenceImportResult result = Read(Table());
  EXPECT_TRUE(result.Imported);
  EXPECT_EQ(result.Records, 4);
  ASSERT_EQ(result.Skipped.size(), 1u);
  EXPECT_EQ(result.Skipped[0].Row, 5);
  EXPECT_EQ(Lines(store),
            (Strings{"Fagus crenata", "35.5,139.5,1250", "36.5,138.5", "Quercus crispula",
                     "34.5,135.5,300", "Abies mariesii", "36.25,137.75,2500"}));
  // Plotted at once, the legend named after the species.
  EXPECT_EQ(state.CategoryCount, 3);
  EXPECT_EQ(state.LegendNames[1], "Fagus crenata");
  EXPECT_EQ(series.table[1].H->Count(), 2u);
  EXPECT_EQ(series.table[3].H->Count(), 1u);
}

// Other categories, renamed, appended to the records already held.
TEST_F(OccurrenceDialogTest, PickRenameAndAppend) {
  store.Append("Herbarium");
  store.Append("53394512");
  Script([](OccurrenceDialog& d) {
    d.CategoryList->item(0, 0)->setCheckState(Qt::Unchecked);
    d.CategoryList->item(2, 1)->setText(QStringLiteral("オオシラビソ"));
    d.AppendButton->setChecked(true);
    d.accept();
  });
  const OccurrenceImportResult result = Read(Table());
  EXPECT_TRUE(result.Imported);
  EXPECT_EQ(Lines(store),
            (Strings{"Herbarium", "53394512", "Quercus crispula", "34.5,135.5,300",
                     "\x83\x49\x83\x49\x83\x56\x83\x89\x83\x72\x83\x5c", "36.25,137.75,2500"}));
  EXPECT_EQ(state.CategoryCount, 3);
  // The Fagus rows are listed as not chosen, with their rows.
  std::vector<qint64> rows;
  for (const RowProblem& p : result.Skipped) rows.push_back(p.Row);
  EXPECT_EQ(rows, (std::vector<qint64>{2, 3, 5}));
  EXPECT_EQ(RowProblemReason(result.Skipped[0], result.Categories),
            QStringLiteral("選ばれていない分類「Fagus crenata」"));
}

// Another category column: the values are read again.
TEST_F(OccurrenceDialogTest, ChangingAColumnReadsTheValuesAgain) {
  Script([](OccurrenceDialog& d) {
    d.CategoryBox->setCurrentIndex(2);  // 2: scientificName
    EXPECT_EQ(ListTexts(d, 1), (QStringList{QStringLiteral("Fagus crenata Blume"),
                                            QStringLiteral("Quercus crispula Blume"),
                                            QStringLiteral("Abies mariesii Mast.")}));
    d.ElevationBox->setCurrentIndex(0);  // none
    d.accept();
  });
  Read(Table());
  EXPECT_EQ(Lines(store),
            (Strings{"Fagus crenata Blume", "35.5,139.5", "36.5,138.5", "Quercus crispula Blume",
                     "34.5,135.5", "Abies mariesii Mast.", "36.25,137.75"}));
}

// Cancelled, or a choice that cannot be used: nothing changes.
TEST_F(OccurrenceDialogTest, NothingChangesUnlessAUsableChoiceIsAccepted) {
  store.Append("Herbarium");
  Script([](OccurrenceDialog& d) { d.reject(); });
  EXPECT_FALSE(Read(Table()).Imported);
  host.ModalScripts.clear();
  EXPECT_FALSE(Read(Table()).Imported);  // no script: the dialog is cancelled

  // Text in the column chosen as latitude: the message names the row and column, OK is off.
  Script([](OccurrenceDialog& d) {
    d.LatitudeBox->setCurrentIndex(3);  // 3: species
    EXPECT_TRUE(d.NoteLabel->text().contains(
        QStringLiteral("2 行目、3 列目「species」の値「Fagus crenata」は緯度として読めません")))
        << d.NoteLabel->text().toStdString();
    EXPECT_FALSE(d.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    d.accept();
  });
  EXPECT_FALSE(Read(Table()).Imported);
  // No category ticked; a name Shift-JIS cannot hold.
  Script([](OccurrenceDialog& d) {
    for (int r = 0; r < 3; ++r) d.CategoryList->item(r, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    d.accept();
  });
  EXPECT_FALSE(Read(Table()).Imported);
  Script([](OccurrenceDialog& d) {
    d.CategoryList->item(0, 1)->setText(QStringLiteral("Café"));
    EXPECT_TRUE(d.NoteLabel->text().contains(QStringLiteral("Shift-JIS")));
    d.accept();
  });
  EXPECT_FALSE(Read(Table()).Imported);
  EXPECT_EQ(Lines(store), (Strings{"Herbarium"}));

  // A file that is not a table: the error comes before any dialog.
  const QString notTable = dir.filePath(QStringLiteral("data.grd"));
  test::WriteBytes(notTable, "Herbarium\n53394512\n");
  const int asked = host.ModalAsked;
  EXPECT_THROW(Read(notTable), std::runtime_error);
  EXPECT_EQ(host.ModalAsked, asked);
  EXPECT_EQ(Lines(store), (Strings{"Herbarium"}));
  EXPECT_FALSE(Read(QString()).Imported);  // the open dialog was cancelled
}

// The category series as a comparable picture: per series its activity and points.
std::vector<std::vector<double>> SeriesPicture(const test::CategorySeries& series) {
  std::vector<std::vector<double>> picture;
  for (const auto& s : series.owned) {
    std::vector<double> values{s->Active ? 1.0 : 0.0};
    for (std::size_t i = 0; i < s->Count(); ++i) {
      values.push_back(s->X(i));
      values.push_back(s->Y(i));
    }
    picture.push_back(std::move(values));
  }
  return picture;
}

// A cancel while the table is read or while its records are plotted leaves the store, the
// series, the category count and the legend names as they were; a cancel of a new reading
// while the dialog is up puts the dialog back to the reading before.
TEST_F(OccurrenceDialogTest, ACancelLeavesTheRecordsAndTheMapAsTheyWere) {
  store.Append("Herbarium");
  store.Append("35.0,135.0,100");
  store.Append("Old collection");
  store.Append("43.0,142.0");
  PlotOnMap(store, state, series.table, PlotViews{});
  const Strings lines = Lines(store);
  const auto picture = SeriesPicture(series);
  const auto names = state.LegendNames;
  ASSERT_EQ(state.CategoryCount, 2);
  const QString path = Table();

  struct Case {
    const char* Name;
    QString Step;
    bool Append;
    bool DialogShown;
  };
  const Case cases[] = {
      {"reading", OccurrenceReadingStep(), false, false},
      {"plotting, replacing", PlottingStep(), false, true},
      {"plotting, appending", PlottingStep(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    host.CancelAtStep = c.Step;
    host.CancelAtDone = 0;
    const int asked = host.ModalAsked;
    const bool append = c.Append;
    Script([append](OccurrenceDialog& d) {
      if (append) d.AppendButton->setChecked(true);
      d.accept();
    });
    EXPECT_THROW(Read(path), WorkCancelled);
    EXPECT_EQ(host.ModalAsked - asked, c.DialogShown ? 1 : 0);
    host.ModalScripts.clear();
    EXPECT_EQ(Lines(store), lines);
    EXPECT_EQ(SeriesPicture(series), picture);
    EXPECT_EQ(state.CategoryCount, 2);
    EXPECT_EQ(state.LegendNames, names);
  }
  EXPECT_TRUE(host.ProgressTitles.contains(OccurrenceProgressTitle()));
  EXPECT_TRUE(host.Errors.isEmpty());

  // Another category column asked for, its reading cancelled: the box and the list show the
  // reading before; the import then goes on with it.
  Script([this](OccurrenceDialog& d) {
    const QStringList listed = ListTexts(d, 1);
    host.CancelAtStep = OccurrenceReadingStep();
    d.CategoryBox->setCurrentIndex(2);  // 2: scientificName
    host.CancelAtStep.clear();
    EXPECT_EQ(d.CategoryBox->currentText(), QStringLiteral("3: species"));
    EXPECT_EQ(ListTexts(d, 1), listed);
    d.accept();
  });
  const OccurrenceImportResult result = Read(path);
  EXPECT_TRUE(result.Imported);
  EXPECT_EQ(Lines(store),
            (Strings{"Fagus crenata", "35.5,139.5,1250", "36.5,138.5", "Quercus crispula",
                     "34.5,135.5,300", "Abies mariesii", "36.25,137.75,2500"}));
  EXPECT_EQ(state.CategoryCount, 3);
  // The reading and the plotting reported their progress, each to its end.
  const qsizetype reading = host.ProgressSteps.lastIndexOf(OccurrenceReadingStep());
  const qsizetype plotting = host.ProgressSteps.lastIndexOf(PlottingStep());
  ASSERT_GE(reading, 0);
  ASSERT_GT(plotting, reading);
  EXPECT_EQ(host.ProgressTotals[std::size_t(reading)], QFileInfo(path).size());
  EXPECT_EQ(host.ProgressReached[std::size_t(reading)], QFileInfo(path).size());
}

// Edits the data editor holds and has not handed over yet are part of what a cancel keeps:
// the replaced lines come back with them, and an append is cut back to the edited lines.
TEST_F(OccurrenceDialogTest, ACancelKeepsTheEditorsEditsNotYetTakenBack) {
  // An editor holding one edit (a new line); once the store changes under it, the edit is
  // gone, as the editor shows the store's new lines.
  class PendingEdit : public RecordStoreEditor {
   public:
    void TakeBackEdits(RecordStore& store) override {
      if (!pending) return;
      pending = false;
      store.AssignText("Herbarium\n35.0,135.0,100\n36.0,136.0,200\n");
    }
    void StoreChanged() override { pending = false; }
    void StoreDestroyed() override {}
    bool pending = true;
  } editor;
  const QString path = Table();
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "replace");
    store.Clear();
    store.Append("Herbarium");
    store.Append("35.0,135.0,100");
    store.SetEditor(&editor);
    editor.pending = true;
    host.CancelAtStep = PlottingStep();
    Script([append](OccurrenceDialog& d) {
      if (append) d.AppendButton->setChecked(true);
      d.accept();
    });
    EXPECT_THROW(Read(path), WorkCancelled);
    store.SetEditor(nullptr);
    EXPECT_EQ(Lines(store), (Strings{"Herbarium", "35.0,135.0,100", "36.0,136.0,200"}));
  }
}

// More than six values: the six most frequent are ticked; a seventh cannot be added.
TEST_F(OccurrenceDialogTest, SixMostFrequentTicked) {
  QByteArray table = "species\tlat\tlon\n";
  for (int s = 0; s < 8; ++s)
    for (int n = 0; n <= s; ++n) table += "Species " + QByteArray::number(s) + "\t35.5\t139.5\n";
  Script([](OccurrenceDialog& d) {
    ASSERT_EQ(d.CategoryList->rowCount(), 8);
    EXPECT_EQ(d.CategoryList->item(0, 0)->text(), QStringLiteral("Species 7 (8)"));
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(d.CategoryList->item(r, 0)->checkState(), r < 6 ? Qt::Checked : Qt::Unchecked);
    d.CategoryList->item(7, 0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(d.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_TRUE(d.NoteLabel->text().contains(QStringLiteral("6 つまで")));
    d.CategoryList->item(0, 0)->setCheckState(Qt::Unchecked);
    d.accept();
  });
  const OccurrenceImportResult result = Read(Table(table));
  ASSERT_TRUE(result.Imported);
  EXPECT_EQ(state.CategoryCount, 6);
  EXPECT_EQ(state.LegendNames[1], "Species 6");
  EXPECT_EQ(state.LegendNames[6], "Species 0");
}

}  // namespace
}  // namespace velna
