/*
 * Answers the program's requests for dialogs in two ways: QtDialogHost shows real modal dialogs,
 * and ScriptedDialogHost shows none of its own but records each request and replies from queues
 * filled beforehand. For files, colours and choices the state object is both request and result:
 * it is changed only when the call returns true, so a cancelled dialog leaves the caller's values
 * as they were. In the scripted host an empty queue counts as a cancel, or as -1 for a question.
 */
#include "platform/dialog_host.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/paths.h"

namespace velna {

// The order matters where a FilterIndex refers to this list, because that index counts from 1:
// here 3 is the "*.grd" entry and 5 is "*.*".
std::vector<FileFilter> OpenDialogFilters() {
  return {
      {QStringLiteral("設定ﾌｧｲﾙ (*.ini)"), QStringLiteral("*.ini")},
      {QStringLiteral("地図ﾌｧｲﾙ (*.mdt)"), QStringLiteral("*.mdt")},
      {QStringLiteral("分布データファイル (*.grd,)"), QStringLiteral("*.grd")},
      {QStringLiteral("分布データファイル (*.csv)"), QStringLiteral("*.csv")},
      {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")},
  };
}

std::vector<FileFilter> SaveDialogFilters() {
  return {
      {QStringLiteral("設定ファイル"), QStringLiteral("*.ini")},
      {QStringLiteral("地図データファイル"), QStringLiteral("*.mdt")},
      {QStringLiteral("分布データファイル"), QStringLiteral("*.grd")},
      {QStringLiteral("EMFファイル"), QStringLiteral("*.emf")},
      {QStringLiteral("WMFファイル"), QStringLiteral("*.wmf")},
      {QStringLiteral("BMPファイル"), QStringLiteral("*.bmp")},
  };
}

// ---- Qt dialogs ----

QtDialogHost::QtDialogHost(QWidget* owner, QString messageTitle)
    : owner_(owner), messageTitle_(std::move(messageTitle)) {}

QtDialogHost::~QtDialogHost() = default;  // the dialogs are children of the owner

namespace {

// Qt reads the patterns from the last parentheses of each entry, so the pattern goes there
// even when the description already shows one ("分布データファイル (*.grd,)" would otherwise
// match names ending in ".grd,"); the dialog is told to hide those parentheses, so each entry
// shows its description alone.
QStringList QtNameFilters(const std::vector<FileFilter>& filters) {
  // Keeps the order of the filters, since ExecuteFile converts between positions in this list and
  // FilterIndex.
  QStringList list;
  for (const FileFilter& f : filters)
    list << f.Description + QStringLiteral(" (") + f.Pattern + u')';
  return list;
}

// A dialog given no title of its own shows the system's usual one, not an empty title bar.
QString DialogTitle(const FileDialogState& state, bool save) {
  if (!state.Title.isEmpty()) return state.Title;
  return save ? QStringLiteral("名前を付けて保存") : QStringLiteral("ファイルを開く");
}

}  // namespace

// Each of the two dialogs is created on first use and then kept, so whatever depends on the
// request must be set again on every call, or the previous request's value would show.
bool QtDialogHost::ExecuteFile(FileDialogState& state, bool save) {
  QFileDialog*& dialog = save ? saveDialog_ : openDialog_;
  if (!dialog) {
    dialog = new QFileDialog(owner_);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Several files may be picked in the open dialog; the commands take the first.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
  }
  const QStringList filters = QtNameFilters(state.Filter);
  dialog->setNameFilters(filters);
  // FilterIndex counts from 1 and the list from 0, so 3 selects filters[2]; 0 or a number past the
  // end selects nothing here.
  if (state.FilterIndex >= 1 && state.FilterIndex <= filters.size())
    dialog->selectNameFilter(filters[state.FilterIndex - 1]);
  // With no InitialDir the kept dialog stays in the directory it is already in.
  if (!state.InitialDir.isEmpty()) dialog->setDirectory(state.InitialDir);
  dialog->setDefaultSuffix(state.DefaultExt);
  dialog->setWindowTitle(DialogTitle(state, save));
  // Comes after setDirectory because a FileName with an absolute path moves the dialog to its own
  // directory, which setDirectory would otherwise undo.
  dialog->selectFile(state.FileName);
  if (dialog->exec() != QDialog::Accepted) return false;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty()) return false;
  state.FileName = NativePath(files.first());  // "C:\\data\\x.grd" on Windows, as users write it
  // Found by comparing with the same strings that were set above; when there is no match the
  // caller's FilterIndex stays.
  const qsizetype index = filters.indexOf(dialog->selectedNameFilter());
  if (index >= 0) state.FilterIndex = int(index) + 1;
  return true;
}

bool QtDialogHost::ExecuteOpen(FileDialogState& state) {
  return ExecuteFile(state, false);
}
bool QtDialogHost::ExecuteSave(FileDialogState& state) {
  return ExecuteFile(state, true);
}

bool QtDialogHost::ExecuteColor(ColorDialogState& state) {
  if (!colorDialog_) colorDialog_ = new QColorDialog(owner_);
  // The dialog is reused, so without this it would open on the colour of the previous call.
  colorDialog_->setCurrentColor(state.Color);
  if (colorDialog_->exec() != QDialog::Accepted) return false;
  state.Color = colorDialog_->selectedColor();
  return true;
}

bool QtDialogHost::ExecuteChoice(ChoiceDialogState& state) {
  bool ok = false;
  // The false makes the list read-only, so the user can only pick an item. The answer comes back
  // as text and is looked up again, so the items must differ: in {"A", "B", "A"} the third would
  // be reported as 0.
  const QString item =
      QInputDialog::getItem(owner_, state.Title, state.Label, state.Items, state.Index, false, &ok);
  if (!ok) return false;
  const qsizetype index = state.Items.indexOf(item);
  if (index < 0) return false;
  state.Index = int(index);
  return true;
}

void QtDialogHost::ShowError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, messageTitle_, message, QMessageBox::Ok, owner_);
  box.exec();
}

// The answer of a host that does not override this: -1, no choice made.
int DialogHost::AskQuestion(const QString&, const QStringList&) {
  return -1;
}

int QtDialogHost::AskQuestion(const QString& message, const QStringList& choices) {
  QMessageBox box(QMessageBox::Warning, messageTitle_, message, QMessageBox::NoButton, owner_);
  std::vector<QAbstractButton*> buttons;
  for (const QString& choice : choices) {
    buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
  }
  // Escape or the close box: the first choice, which the callers make the one that loses
  // nothing.
  if (!buttons.empty()) {
    // Enter takes the first choice as well, so with two choices the second needs a deliberate
    // click or key.
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box.setEscapeButton(buttons.front());
  }
  box.exec();
  // All buttons share AcceptRole, so the role cannot tell them apart; the clicked button's
  // position can, as the buttons were added in the order of the choices. With no choices the
  // result is -1.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return int(i);
  }
  return -1;
}

// ---- scripted dialogs ----

namespace {

// Records the request before the answer overwrites FileName, so the log shows what the caller
// asked for. An entry without a value is used up and acts as a cancel.
bool Answer(std::deque<std::optional<QString>>& answers, std::vector<FileDialogState>& asked,
            FileDialogState& state) {
  asked.push_back(state);
  if (answers.empty()) return false;
  std::optional<QString> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  state.FileName = *answer;
  return true;
}

}  // namespace

bool ScriptedDialogHost::ExecuteOpen(FileDialogState& state) {
  return Answer(OpenAnswers, OpenAsked, state);
}

// A filter answer is taken only when a file name was given. With SaveAnswers {nullopt, "a.emf"}
// and SaveFilterAnswers {4}, the first save is cancelled and the second gets FilterIndex 4.
bool ScriptedDialogHost::ExecuteSave(FileDialogState& state) {
  if (!Answer(SaveAnswers, SaveAsked, state)) return false;
  if (!SaveFilterAnswers.empty()) {
    state.FilterIndex = SaveFilterAnswers.front();
    SaveFilterAnswers.pop_front();
  }
  return true;
}

bool ScriptedDialogHost::ExecuteChoice(ChoiceDialogState& state) {
  ChoiceAsked.push_back(state);
  if (ChoiceAnswers.empty()) return false;
  std::optional<int> answer = ChoiceAnswers.front();
  ChoiceAnswers.pop_front();
  // An index outside the items counts as a cancel, so Index never leaves the list: with three
  // items an answer of 3 returns false, though it is used up.
  if (!answer || *answer < 0 || *answer >= state.Items.size()) return false;
  state.Index = *answer;
  return true;
}

bool ScriptedDialogHost::ExecuteColor(ColorDialogState& state) {
  ColorAsked.push_back(state);
  if (ColorAnswers.empty()) return false;
  std::optional<QColor> answer = ColorAnswers.front();
  ColorAnswers.pop_front();
  if (!answer) return false;
  state.Color = *answer;
  return true;
}

bool QtDialogHost::ExecuteModal(QDialog& dialog) {
  return dialog.exec() == QDialog::Accepted;
}

bool ScriptedDialogHost::ExecuteModal(QDialog& dialog) {
  ++ModalAsked;
  // Set before the script runs, so a script that never accepts the dialog leaves it cancelled.
  dialog.setResult(QDialog::Rejected);
  if (ModalScripts.empty()) return false;
  // Taken off the queue before it runs, so a script that opens another dialog through this host
  // gets the next script and not itself again.
  const std::function<void(QDialog&)> script = std::move(ModalScripts.front());
  ModalScripts.pop_front();
  script(dialog);
  return dialog.result() == QDialog::Accepted;
}

void ScriptedDialogHost::ShowError(const QString& message) {
  Errors << message;
}

// The scripted answer is returned as it is, without a check against the number of choices.
int ScriptedDialogHost::AskQuestion(const QString& message, const QStringList& choices) {
  QuestionsAsked.push_back({message, choices});
  if (QuestionAnswers.empty()) return -1;
  const int answer = QuestionAnswers.front();
  QuestionAnswers.pop_front();
  return answer;
}

}  // namespace velna
