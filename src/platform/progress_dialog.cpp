/*
 * Shows long work in a modal dialog that appears late, and offers a scripted progress that records
 * its steps in the host and cancels at a chosen point. Begin keeps the step and total even without
 * a dialog, because Advance creates the dialog later from them. A cancel reaches the work only as
 * false from Advance.
 */
#include "platform/progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/dialog_host.h"

namespace velna {

namespace {

// The bar counts in thousandths of the step (QProgressDialog counts in int).
constexpr int kBarSteps = 1000;

}  // namespace

QtProgress::QtProgress(QWidget* owner, QString title) : owner_(owner), title_(std::move(title)) {
  sinceStart_.start();
}

QtProgress::~QtProgress() = default;

void QtProgress::Begin(const QString& step, std::int64_t total) {
  step_ = step;
  total_ = total;
  if (dialog_) {
    dialog_->setLabelText(step_);
    dialog_->setRange(0, total_ > 0 ? kBarSteps : 0);
    dialog_->setValue(0);
  }
}

bool QtProgress::Advance(std::int64_t done) {
  if (!dialog_) {
    // The clock runs from construction, not from Begin, so several short steps together can bring
    // the dialog up.
    if (sinceStart_.elapsed() < kShowAfterMs) return true;
    Show();
    Update(done);
    QCoreApplication::processEvents();
    sinceEvents_.start();
  } else if (sinceEvents_.elapsed() >= kEventsEveryMs) {
    Update(done);
    // A step of unknown length never gets to setValue, so events must be handled here for the
    // cancel button to answer.
    QCoreApplication::processEvents();
    sinceEvents_.start();
  }
  return !dialog_->wasCanceled();
}

void QtProgress::Show() {
  dialog_ = std::make_unique<QProgressDialog>(step_, QStringLiteral("キャンセル"), 0,
                                              total_ > 0 ? kBarSteps : 0, owner_);
  dialog_->setWindowTitle(title_);
  dialog_->setWindowModality(Qt::ApplicationModal);
  // Otherwise the dialog would reset and hide itself when the bar is full, though another step may
  // follow.
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setMinimumDuration(0);
  dialog_->show();
}

void QtProgress::Update(std::int64_t done) {
  if (total_ <= 0) return;
  // 300 of 1200 units give 300 * 1000 / 1200 = 250; a count past the total stays at 1000.
  const std::int64_t part = done >= total_ ? kBarSteps : done * kBarSteps / total_;
  dialog_->setValue(int(part));
}

std::shared_ptr<Progress> QtDialogHost::StartProgress(const QString& title) {
  return std::make_shared<QtProgress>(owner_, title);
}

namespace {

class ScriptedProgress : public Progress {
 public:
  explicit ScriptedProgress(ScriptedDialogHost& host) : host_(host) {}
  void Begin(const QString& step, std::int64_t total) override {
    step_ = step;
    host_.ProgressSteps.push_back(step);
    host_.ProgressTotals.push_back(total);
    host_.ProgressReached.push_back(0);
  }
  bool Advance(std::int64_t done) override {
    ++host_.ProgressAdvances;
    if (!host_.ProgressReached.empty())
      host_.ProgressReached.back() = std::max(host_.ProgressReached.back(), done);
    // Both must match: with CancelAtDone 100, the named step goes on at 99 and is cancelled from
    // 100 on.
    return !(step_ == host_.CancelAtStep && done >= host_.CancelAtDone);
  }

 private:
  ScriptedDialogHost& host_;
  QString step_;
};

}  // namespace

std::shared_ptr<Progress> ScriptedDialogHost::StartProgress(const QString& title) {
  ProgressTitles.push_back(title);
  return std::make_shared<ScriptedProgress>(*this);
}

}  // namespace velna
