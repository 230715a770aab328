// The data editor window: the record store as editable plain text.
//
// The store (RecordStore) stays the authority; Memo1 (record_text_view.h) draws its lines
// from the store itself and keeps only the lines the user changed. The user's edits go back
// into the store, encoded to CP932, before anything reads the store: "draw", "save", and any
// plotting pass, save or append of the main window (record_store.h has the rule). An
// unedited text is never taken back, and the lines an edit did not touch go back as the
// bytes they were, so lines with bytes that are not valid CP932 (or whose bytes another code
// of the same character would replace) stay exactly as loaded while their text is
// untouched. An edit that CP932 cannot hold is reported (std::runtime_error naming the
// line, counted from 0 like the caret read-out), the caret goes to that line and nothing is
// taken back. Undo reaches back past the edits taken back.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "data/record_store.h"
#include "platform/dialog_host.h"

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace velna {

class RecordReportList;
class RecordTextView;
struct RecordReport;

class TForm2 : public QWidget, public RecordStoreEditor {
  Q_OBJECT

 public:
  // Attaches to store for the window's lifetime. The store should outlive the window; a
  // store destroyed first (a member of the window's parent) detaches itself. The buttons'
  // handlers run through RunGuarded, so a failure shows in host's error box.
  TForm2(RecordStore& store, DialogHost& host, QWidget* parent = nullptr);
  ~TForm2() override;

  RecordStore& Store() { return store_; }

  // What the main window provides.
  // "add": the main window's ReadGrdFile with this sender (BtnEdOpen, which replaces).
  std::function<void(QObject* sender)> OnReadGrdFile;
  // "draw": the main window's plotting pass (PlotOnMap with its views, then repainting).
  std::function<void()> OnPlotOnMap;
  // "save": shows SaveDialog1 as it was left and returns the chosen file, empty if cancelled.
  std::function<QString()> OnChooseSaveFile;

  // EditDataItemClick: the window's top edge to screen row 6, then shown and raised.
  void EditDataItemClick();

  // Shows the store's current lines in Memo1 (discarding edits not taken back).
  void RefreshText();

  // Puts the caret at the start of a line of the store (0-based) and scrolls it into sight.
  // Edits are taken back first, so the editor's lines are the store's lines.
  void GoToStoreLine(qsizetype line);
  // The lines the last plotting pass did not plot, listed under the text (hidden when every
  // record plotted); choosing one puts the caret on it.
  void ShowRecordReport(const RecordReport& report);

  // Handlers, named after their controls.
  void FormCreate();
  void BtnClearClick();
  void BtnEdOpenClick();
  void BtnEdCutClick();
  void BtnEdCopyClick();
  void BtnEdPasteClick();
  void BtnReDrawMapClick();
  void BtnEdSaveClick();
  void BtnEdExitClick();
  void Memo1SelectionChange();

  // RecordStoreEditor.
  void TakeBackEdits(RecordStore& store) override;
  void StoreChanged() override;
  void StoreDestroyed() override;

  // Controls.
  QToolBar* ToolBar1 = nullptr;
  QToolButton* BtnClear = nullptr;
  QToolButton* BtnEdOpen = nullptr;
  QToolButton* BtnEdCut = nullptr;
  QToolButton* BtnEdCopy = nullptr;
  QToolButton* BtnEdPaste = nullptr;
  QToolButton* BtnReDrawMap = nullptr;
  QToolButton* BtnEdSave = nullptr;
  QToolButton* BtnEdExit = nullptr;
  RecordTextView* Memo1 = nullptr;
  RecordReportList* ReportList = nullptr;
  QStatusBar* StatusBar2 = nullptr;
  QLabel* StatusPanel[3] = {};

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QToolButton* AddButton(const char* name, const QString& caption, const QString& hint, int width,
                         const QIcon& icon, void (TForm2::*handler)());
  [[noreturn]] void ReportUnrepresentable(qsizetype line);

  RecordStore& store_;
  DialogHost& host_;
  std::uint64_t shownGeneration_ = 0;  // the store's generation Memo1 shows
  bool refreshPending_ = false;
  bool storeGone_ = false;
};

}  // namespace velna
