// The busy cursor for the length of a scope, restored however the scope is left.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace velna {

class BusyCursor {
 public:
  BusyCursor() {
    // Without a GUI application (command-line use, plain tests) there is no cursor to set.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      active_ = true;
    }
  }
  ~BusyCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool active_ = false;
};

}  // namespace velna
