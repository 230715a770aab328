#include "platform/atomic_file.h"

namespace velna {

AtomicFileWriter::AtomicFileWriter(const QString& path) : file_(path) {
  // Unbuffered, so every write reports a short count itself: through Qt's buffer a small
  // text fails only at commit, which then still renames the cut-off file over the old one.
  ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool AtomicFileWriter::Write(QByteArrayView bytes) {
  if (ok_ && file_.write(bytes.data(), bytes.size()) != bytes.size()) ok_ = false;
  return ok_;
}

namespace {

AtomicFileWriter::CommitFault& InjectedCommitFault() {
  static AtomicFileWriter::CommitFault fault;
  return fault;
}

}  // namespace

void AtomicFileWriter::InjectCommitFault(CommitFault fault) {
  InjectedCommitFault() = std::move(fault);
}

bool AtomicFileWriter::Commit() {
  const CommitFault& fault = InjectedCommitFault();
  if (!ok_ || (fault && fault(file_.fileName()))) {
    file_.cancelWriting();
    return false;
  }
  return file_.commit();
}

QString CannotWriteMessage(const QString& path) {
  return QStringLiteral("%1 に書き込めません").arg(path);
}

bool WriteFileAtomically(const QString& path, QByteArrayView bytes) {
  AtomicFileWriter file(path);
  return file.Write(bytes) && file.Commit();
}

}  // namespace velna
