// The shared file, colour and message dialogs behind one interface: the main window uses
// real Qt dialogs, the tests a scripted host that answers from a queue and records what each
// dialog was asked with.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/progress.h"

class QWidget;
class QDialog;
class QFileDialog;
class QColorDialog;

namespace velna {

struct FileFilter {
  QString Description;  // "設定ﾌｧｲﾙ (*.ini)"
  QString Pattern;      // "*.ini"
};

// What a file dialog is opened with; it persists between commands, so what one command
// sets stays for the next. After a confirmed dialog FileName holds the chosen path and
// FilterIndex the filter that was chosen.
struct FileDialogState {
  std::vector<FileFilter> Filter;
  int FilterIndex = 1;  // 1-based
  QString InitialDir;
  QString FileName;
  QString DefaultExt;  // without the dot: "ini"
  QString Title;
};

// The colour dialog starts from the colour chosen in it last.
struct ColorDialogState {
  QColor Color = Qt::black;
};

// A choice of one item from a short list (the resolution of a bitmap figure); Index is the
// 0-based item selected when the dialog opens and, after a confirmed dialog, the one chosen.
struct ChoiceDialogState {
  QString Title;
  QString Label;
  QStringList Items;
  int Index = 0;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Each returns true when the user confirmed; the state then holds the answer.
  virtual bool ExecuteOpen(FileDialogState& state) = 0;
  virtual bool ExecuteSave(FileDialogState& state) = 0;
  virtual bool ExecuteColor(ColorDialogState& state) = 0;
  // A dialog of the program's own (such as the occurrence-table confirmation), run modally;
  // true when it was accepted. The scripted host hands it to a script instead; a host that
  // shows no dialogs cancels it.
  virtual bool ExecuteModal(QDialog& /*dialog*/) { return false; }
  // A host that shows no dialogs (the command line, benchmarks) answers every choice with a
  // cancel.
  virtual bool ExecuteChoice(ChoiceDialogState& /*state*/) { return false; }
  // The one message box of a failed command.
  virtual void ShowError(const QString& message) = 0;
  // A question with a button per choice; the index of the choice taken, or -1 when the
  // question was closed without one (the caller then takes the choice that loses nothing).
  // A host that cannot ask anyone (the command line) answers -1.
  virtual int AskQuestion(const QString& message, const QStringList& choices);
  // The progress of a long command named title, starting now (null: none is shown).
  virtual std::shared_ptr<Progress> StartProgress(const QString& title) {
    (void)title;
    return nullptr;
  }
};

// The main window's shared dialogs: the host and the three persistent dialog states.
struct SharedDialogs {
  DialogHost& Host;
  FileDialogState& OpenDialog1;
  FileDialogState& SaveDialog1;
  ColorDialogState& ColorDialog1;
};

// The filter lists of the shared open and save dialogs.
std::vector<FileFilter> OpenDialogFilters();
std::vector<FileFilter> SaveDialogFilters();

// Real dialogs, children of owner (the main window), created on first use and kept.
class QtDialogHost : public DialogHost {
 public:
  // messageTitle: the title of the message boxes (the application's title).
  QtDialogHost(QWidget* owner, QString messageTitle);
  ~QtDialogHost() override;
  void SetOwner(QWidget* owner) { owner_ = owner; }

  bool ExecuteOpen(FileDialogState& state) override;
  bool ExecuteSave(FileDialogState& state) override;
  bool ExecuteColor(ColorDialogState& state) override;
  bool ExecuteModal(QDialog& dialog) override;
  bool ExecuteChoice(ChoiceDialogState& state) override;
  void ShowError(const QString& message) override;
  int AskQuestion(const QString& message, const QStringList& choices) override;
  // A QtProgress: the dialog shows once the work has taken half a second.
  std::shared_ptr<Progress> StartProgress(const QString& title) override;

 private:
  bool ExecuteFile(FileDialogState& state, bool save);
  QWidget* owner_;
  QString messageTitle_;
  QFileDialog* openDialog_ = nullptr;
  QFileDialog* saveDialog_ = nullptr;
  QColorDialog* colorDialog_ = nullptr;
};

// For tests: answers come from the queues (an empty queue or std::nullopt is a cancel);
// every dialog records the state it was opened with, every error its message.
class ScriptedDialogHost : public DialogHost {
 public:
  std::deque<std::optional<QString>> OpenAnswers;
  std::deque<std::optional<QString>> SaveAnswers;
  std::deque<std::optional<QColor>> ColorAnswers;
  // Each modal dialog goes to the next script, which works its controls and accepts or
  // rejects it (no script: rejected); the dialog counts as accepted when its result says so.
  std::deque<std::function<void(QDialog&)>> ModalScripts;
  int ModalAsked = 0;
  std::deque<std::optional<int>> ChoiceAnswers;  // the 0-based item chosen
  // When not empty, a confirmed save dialog also takes its filter (1-based) from here.
  std::deque<int> SaveFilterAnswers;
  std::deque<int> QuestionAnswers;  // the button taken in AskQuestion (-1: closed)

  std::vector<FileDialogState> OpenAsked;
  std::vector<FileDialogState> SaveAsked;
  std::vector<ColorDialogState> ColorAsked;
  std::vector<ChoiceDialogState> ChoiceAsked;
  QStringList Errors;
  struct Question {
    QString Message;
    QStringList Choices;
  };
  std::vector<Question> QuestionsAsked;
  // Progress: every title and step begun with its total, the number of reports; the step
  // CancelAtStep is cancelled at its first report of CancelAtDone units or more.
  QStringList ProgressTitles;
  QStringList ProgressSteps;
  std::vector<std::int64_t> ProgressTotals;
  std::vector<std::int64_t> ProgressReached;  // the most units reported in each step
  std::int64_t ProgressAdvances = 0;
  QString CancelAtStep;
  std::int64_t CancelAtDone = 0;

  bool ExecuteOpen(FileDialogState& state) override;
  bool ExecuteSave(FileDialogState& state) override;
  bool ExecuteColor(ColorDialogState& state) override;
  bool ExecuteModal(QDialog& dialog) override;
  bool ExecuteChoice(ChoiceDialogState& state) override;
  void ShowError(const QString& message) override;
  int AskQuestion(const QString& message, const QStringList& choices) override;
  std::shared_ptr<Progress> StartProgress(const QString& title) override;
};

}  // namespace velna
