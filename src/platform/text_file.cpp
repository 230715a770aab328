#include "platform/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velna {

namespace {

// The file's start is read as one chunk of 1 MB, for the encoding to be recognised from
// enough of it; after that the reader goes on in chunks of 256 KB within a buffer that grows
// only for a line longer than that, and shrinks back after it. The buffer is a transient
// beside whatever the caller keeps of the lines (the record store holds the whole file), so
// it stays small.
constexpr qsizetype kChunk = qsizetype(1) << 20;
constexpr qsizetype kRefill = qsizetype(256) << 10;

[[noreturn]] void Throw(const QString& message) {
  throw std::runtime_error(message.toStdString());
}

// Finds byte c in buffer[from, size) with the answer of the last search kept, so that a text
// of many lines without c (CR-only files have no LF) is searched once, not once per line.
// found: position of the next c found (may lie before from once consumed), or -1 with
// searchedTo the end of the range known to hold none.
qsizetype FindCached(const QByteArray& buffer, qsizetype from, char c, qsizetype& found,
                     qsizetype& searchedTo) {
  if (found >= from) return found;
  const qsizetype start = found < 0 ? std::max(from, searchedTo) : from;
  const qsizetype size = buffer.size();
  if (start < size) {
    const void* hit = std::memchr(buffer.constData() + start, c, std::size_t(size - start));
    if (hit) {
      found = static_cast<const char*>(hit) - buffer.constData();
      return found;
    }
  }
  found = -1;
  searchedTo = size;
  return -1;
}

}  // namespace

qint64 FirstLineLongerThan(QByteArrayView text, qsizetype maxLine) {
  if (text.size() <= maxLine) return 0;
  qint64 number = 0;
  qsizetype from = 0;
  while (from < text.size()) {
    ++number;
    qsizetype next = 0;
    const qsizetype end = FindLineEnd(text, from, &next);
    if (end - from > maxLine) return number;
    from = next;
  }
  return 0;
}

QString CannotReadMessage(const QString& path) {
  return QStringLiteral("%1 を読み込めません").arg(QDir::toNativeSeparators(path));
}

QString LineTooLongMessage(const QString& path, qint64 line, qsizetype maxLine) {
  return QStringLiteral("%1 の %2 行目が長すぎます (%3 MB を超えています)")
      .arg(QDir::toNativeSeparators(path))
      .arg(line)
      .arg(maxLine >> 20);
}

QString NotRegularFileMessage(const QString& path) {
  return QStringLiteral("%1 は通常のファイルではありません").arg(QDir::toNativeSeparators(path));
}

bool IsRegularFile(const QString& path) {
  if (path.isEmpty()) return false;
#ifdef Q_OS_UNIX
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
#else
  return QFileInfo(path).isFile();
#endif
}

void OpenRegularFile(QFile& file, const QString& path, const QString& cannotOpenMessage) {
  const QString cannotOpen =
      cannotOpenMessage.isEmpty() ? CannotReadMessage(path) : cannotOpenMessage;
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || info.isDir()) Throw(cannotOpen);
  if (!IsRegularFile(path)) Throw(NotRegularFileMessage(path));
#ifdef Q_OS_UNIX
  // Opened without blocking and looked at again through the open handle: a FIFO put in the
  // file's place after the test above is refused as well, without waiting for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Throw(cannotOpen);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Throw(NotRegularFileMessage(path));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    Throw(cannotOpen);
  }
#else
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) Throw(cannotOpen);
#ifdef Q_OS_WIN
  // Device names ("CON", "NUL", "COM1", also with an extension) and pipes open like files
  // on Windows; only a file on a disk is read.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    file.close();
    Throw(NotRegularFileMessage(path));
  }
#endif
#endif
}

TextLineReader::TextLineReader(const QString& path, const QString& cannotOpenMessage,
                               qsizetype maxLine)
    : path_(path), maxLine_(maxLine) {
  OpenRegularFile(file_, path, cannotOpenMessage);
  fileSize_ = file_.size();
}

void TextLineReader::Start() {
  started_ = true;
  QByteArray first(kChunk, Qt::Uninitialized);
  const qint64 got = file_.read(first.data(), kChunk);
  if (got < 0) Throw(CannotReadMessage(path_));
  first.resize(qsizetype(got));
  bytesRead_ = got;
  kind_ = DetectEncoding(first, got < kChunk);
  first.remove(0, BomSize(kind_));
  if (kind_.Encoding == TextEncoding::Utf16Le || kind_.Encoding == TextEncoding::Utf16Be) {
    utf16_ = std::make_unique<QStringDecoder>(kind_.Encoding == TextEncoding::Utf16Le
                                                  ? QStringConverter::Utf16LE
                                                  : QStringConverter::Utf16BE,
                                              QStringConverter::Flag::ConvertInitialBom);
    buffer_ = QString(utf16_->decode(first)).toUtf8();
  } else {
    buffer_ = std::move(first);
  }
  if (got == 0) eof_ = true;
}

TextLineReader::~TextLineReader() = default;

void TextLineReader::ThrowTooLong(qint64 line) const {
  Throw(LineTooLongMessage(path_, line, maxLine_));
}

bool TextLineReader::Refill() {
  if (eof_) return false;
  if (pos_ > 0) {
    // What is left of the buffer (part of a line) moves to its front, in the same
    // allocation; a buffer far larger than a chunk (the first one, or one that held a long
    // line) is given up for one of the size needed.
    const qsizetype rest = buffer_.size() - pos_;
    if (buffer_.capacity() > 2 * (rest + kRefill)) {
      QByteArray smaller;
      smaller.reserve(rest + kRefill);
      smaller.append(QByteArrayView(buffer_.constData() + pos_, rest));
      buffer_.swap(smaller);
    } else {
      std::memmove(buffer_.data(), buffer_.constData() + pos_, std::size_t(rest));
      buffer_.resize(rest);
    }
    scanned_ -= pos_;
    if (lfAt_ >= 0) lfAt_ -= pos_;
    if (crAt_ >= 0) crAt_ -= pos_;
    lfSearched_ = std::max<qsizetype>(0, lfSearched_ - pos_);
    crSearched_ = std::max<qsizetype>(0, crSearched_ - pos_);
    pos_ = 0;
  }
  qint64 got = 0;
  if (utf16_) {
    raw_.resize(kRefill);
    got = file_.read(raw_.data(), kRefill);
    if (got < 0) Throw(CannotReadMessage(path_));
    if (got > 0)
      buffer_ += QString(utf16_->decode(QByteArrayView(raw_.constData(), qsizetype(got)))).toUtf8();
  } else {
    const qsizetype old = buffer_.size();
    buffer_.resize(old + kRefill);
    got = file_.read(buffer_.data() + old, kRefill);
    buffer_.resize(old + std::max<qsizetype>(0, qsizetype(got)));
    if (got < 0) Throw(CannotReadMessage(path_));
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  bytesRead_ += got;
  return true;
}

bool TextLineReader::Next(QByteArrayView& line) {
  if (!started_) Start();
  for (;;) {
    const qsizetype size = buffer_.size();
    const qsizetype lf = FindCached(buffer_, scanned_, '\n', lfAt_, lfSearched_);
    const qsizetype cr = FindCached(buffer_, scanned_, '\r', crAt_, crSearched_);
    qsizetype brk = lf < 0 ? cr : cr < 0 ? lf : std::min(lf, cr);
    if (brk >= 0) {
      qsizetype breakSize = 1;
      if (buffer_[brk] == '\r') {
        if (brk + 1 == size && !eof_) {
          // A CR at the end of what was read: a CR LF may be cut in two.
          scanned_ = brk;
          Refill();
          continue;
        }
        if (brk + 1 < size && buffer_[brk + 1] == '\n') breakSize = 2;
      }
      if (brk - pos_ > maxLine_) ThrowTooLong(lineNumber_ + 1);
      line = QByteArrayView(buffer_.constData() + pos_, brk - pos_);
      pos_ = brk + breakSize;
      scanned_ = pos_;
      ++lineNumber_;
      return true;
    }
    scanned_ = size;
    if (size - pos_ > maxLine_) ThrowTooLong(lineNumber_ + 1);
    if (!Refill()) {
      if (pos_ == buffer_.size()) return false;
      line = QByteArrayView(buffer_.constData() + pos_, buffer_.size() - pos_);
      pos_ = scanned_ = buffer_.size();
      ++lineNumber_;
      return true;
    }
  }
}

}  // namespace velna
