// Files replaced atomically: the bytes go to a temporary file that is renamed over the target
// only when every byte was written, so a failure (a full disk, a folder in the way) leaves
// the old file whole.
#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <functional>

namespace velna {

class AtomicFileWriter {
 public:
  // Opens the temporary file; Ok() tells whether that worked.
  explicit AtomicFileWriter(const QString& path);
  bool Ok() const { return ok_; }
  // False (and the writer no longer Ok) when not every byte was written.
  bool Write(QByteArrayView bytes);
  // Renames the temporary file over the target; false when anything failed. Without a
  // commit the temporary file is removed and the target is untouched.
  bool Commit();

  // For tests: a fault at the commit step of every writer, after all bytes were written.
  // While set, each commit asks it first; true makes that commit fail as a failed rename
  // would (the temporary file removed, the target untouched). Empty: no fault.
  using CommitFault = std::function<bool(const QString& path)>;
  static void InjectCommitFault(CommitFault fault);

 private:
  QSaveFile file_;
  bool ok_ = false;
};

// The message of a file that cannot be written: "<path> に書き込めません".
QString CannotWriteMessage(const QString& path);

// The whole file at once; false when it could not be written.
bool WriteFileAtomically(const QString& path, QByteArrayView bytes);

}  // namespace velna
