// Every command handler runs through RunGuarded: an exception ends the command, its message
// is shown once in the dialog host's error box, and control returns to the event loop.
#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "platform/dialog_host.h"

namespace velna {

// The message the user sees for e. A conversion error carries its failing text as CP932
// bytes; the message is rebuilt around the decoded text.
QString ErrorMessage(const std::exception& e);

// Runs handler(); returns false (after showing the message) when it threw.
template <class Handler>
bool RunGuarded(DialogHost& host, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const std::exception& e) {
    host.ShowError(ErrorMessage(e));
    return false;
  }
}

// A slot for QObject::connect that runs handler through RunGuarded; signal arguments are
// dropped.
template <class Handler>
auto Guarded(DialogHost& host, Handler handler) {
  return [&host, handler = std::move(handler)]() { RunGuarded(host, handler); };
}

// Runs a callable when the scope is left, however it is left (return or exception): the one
// way to put something back at the end of a scope, instead of a struct with a destructor
// written for each case. The callable must not throw.
template <class Exit>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Exit exit) : exit_(std::move(exit)) {}
  ~ScopeExit() { exit_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Exit exit_;
};

// The busy cursor for the length of a scope, restored however the scope is left. Without a
// GUI application (command-line use) there is no cursor to set.
class BusyCursorScope {
 public:
  BusyCursorScope();
  ~BusyCursorScope();
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;

 private:
  bool active_ = false;
};

}  // namespace velna
