// The progress of long work as the user sees it: a window-modal dialog with the step, a bar
// and a cancel button, shown once the work has taken half a second. The work runs on the
// user-interface thread; while the dialog is up, events are handled between slices of it, so
// the window repaints and the button answers, and the dialog's modality keeps every other
// command of the window out until the work ends. Before the dialog shows, no input is handled
// at all (the half second is too short to miss).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/progress.h"

class QWidget;
class QProgressDialog;

namespace velna {

class QtProgress : public Progress {
 public:
  // owner: the window the dialog is modal to (may be null).
  QtProgress(QWidget* owner, QString title);
  ~QtProgress() override;
  QtProgress(const QtProgress&) = delete;
  QtProgress& operator=(const QtProgress&) = delete;

  void Begin(const QString& step, std::int64_t total) override;
  bool Advance(std::int64_t done) override;

  // Half a second of work before the dialog shows; events are handled at most every 40 ms.
  static constexpr std::int64_t kShowAfterMs = 500;
  static constexpr std::int64_t kEventsEveryMs = 40;

 private:
  void Show();
  void Update(std::int64_t done);

  QWidget* owner_;
  QString title_;
  QString step_;
  std::int64_t total_ = 0;
  QElapsedTimer sinceStart_;
  QElapsedTimer sinceEvents_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace velna
