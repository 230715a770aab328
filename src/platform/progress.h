// Long work (reading a data file, plotting, the base map) tells how far it got and learns
// whether the user cancelled it. The work only knows this interface; the main window shows it
// as a dialog (QtDialogHost::StartProgress), the tests script a cancel, the command line has
// none.
#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <memory>

namespace velna {

// Thrown out of long work that the user cancelled. The work has put back what it changed
// before the exception leaves it (each function says what it puts back). A command that ends
// this way shows no message: RunGuarded passes over it.
class WorkCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

class Progress {
 public:
  virtual ~Progress() = default;
  // A new step of the work: what it does (shown to the user) and how much there is to do in
  // the step's own units (bytes, lines), 0 when that is not known.
  virtual void Begin(const QString& step, std::int64_t total) = 0;
  // done units of the step are finished. Returns false once the user asked to cancel.
  virtual bool Advance(std::int64_t done) = 0;
};

// The loop's side of one step. Tick is cheap enough for every record: the progress hears of
// it only every interval units. A null progress makes it do nothing.
class ProgressStep {
 public:
  ProgressStep(Progress* progress, const QString& step, std::int64_t total,
               std::int64_t interval = std::int64_t(1) << 16);
  // Throws WorkCancelled when the user cancelled.
  void Tick(std::int64_t done) {
    if (done >= next_) Report(done);
  }
  // Asks at once (for the end of a step, or between steps).
  void Check() { Report(last_); }

 private:
  void Report(std::int64_t done);
  Progress* progress_;
  std::int64_t interval_;
  std::int64_t next_;
  std::int64_t last_ = 0;
};

}  // namespace velna
