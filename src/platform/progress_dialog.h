// The progress of long work as the user sees it: a modal dialog with the step, a bar and a
// cancel button, shown once the work has taken half a second. The work runs on the
// user-interface thread; while the dialog is up, events are handled between slices of it, so
// the windows repaint and the button answers. The dialog is modal to the whole program, not
// only to the main window: the data editor and the legend editor are windows of their own,
// and none of their commands may run while the store or the series are half filled. Before
// the dialog shows, no events are handled at all.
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
