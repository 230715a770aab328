// Reading the text files the program is given (data files, base maps, settings files,
// occurrence tables): only regular files are opened, the encoding is recognised by the bytes
// (platform/text_encoding), and lines are streamed with a bound on their length, so a FIFO, a
// device or a file of one endless line never hangs the program or eats its memory.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <memory>

#include "platform/text_encoding.h"

namespace velna {

// The longest line any reader takes: 64 MB.
inline constexpr qsizetype kMaxLineBytes = qsizetype(64) << 20;

// The 1-based number of the first line of text longer than maxLine bytes (lines broken as
// SplitLines breaks them), 0 when there is none.
qint64 FirstLineLongerThan(QByteArrayView text, qsizetype maxLine);

// "<path> を読み込めません"
QString CannotReadMessage(const QString& path);
// "<path> の <line> 行目が長すぎます (64 MB を超えています)"
QString LineTooLongMessage(const QString& path, qint64 line, qsizetype maxLine = kMaxLineBytes);
// "<path> は通常のファイルではありません"
QString NotRegularFileMessage(const QString& path);

// Whether path names a regular file (a symbolic link counts as what it points to). False for
// folders, FIFOs, devices, sockets and missing files.
bool IsRegularFile(const QString& path);

// Opens path for reading, refusing anything that is not a regular file before it is opened
// for reading (so a FIFO never blocks). Throws std::runtime_error: NotRegularFileMessage for
// a FIFO, a device or a socket; for a missing file, a folder or one that cannot be opened
// cannotOpenMessage, or CannotReadMessage when that is empty.
void OpenRegularFile(QFile& file, const QString& path, const QString& cannotOpenMessage = {});

// The lines of a text file, read in chunks. The encoding is recognised from the file's
// start; the lines come out as 8-bit text without the byte order mark: CP932 as it is in the
// file, UTF-8 as it is, UTF-16 converted to UTF-8 (see Encoding()). Lines break at CR LF, LF
// and a lone CR alike; a break at the very end of the file starts no empty line.
class TextLineReader {
 public:
  // Opens the file (OpenRegularFile); the first Next() reads its start and recognises the
  // encoding. maxLine: the longest line taken.
  explicit TextLineReader(const QString& path, const QString& cannotOpenMessage = {},
                          qsizetype maxLine = kMaxLineBytes);
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // The next line; false at the end of the file. The view is valid until the next call.
  // Throws std::runtime_error on a read error (CannotReadMessage) and on a line longer than
  // maxLine ("<path> の <n> 行目が長すぎます (64 MB を超えています)").
  bool Next(QByteArrayView& line);

  // The 1-based number of the line last returned (0 before the first).
  qint64 LineNumber() const { return lineNumber_; }
  // The encoding of the lines handed out: Cp932 or Utf8 (known after the first Next()).
  TextEncoding Encoding() const {
    return kind_.Encoding == TextEncoding::Cp932 ? TextEncoding::Cp932 : TextEncoding::Utf8;
  }
  // The encoding of the file itself.
  TextKind FileKind() const { return kind_; }
  // Bytes of the file read so far and the file's size (for progress).
  qint64 BytesRead() const { return bytesRead_; }
  qint64 FileSize() const { return fileSize_; }
  const QString& Path() const { return path_; }

 private:
  void Start();
  bool Refill();  // false at the end of the file
  [[noreturn]] void ThrowTooLong(qint64 line) const;

  QString path_;
  qsizetype maxLine_;
  QFile file_;
  TextKind kind_;
  std::unique_ptr<QStringDecoder> utf16_;  // UTF-16 files only
  QByteArray raw_;                         // a chunk as read (UTF-16 files only)
  QByteArray buffer_;                      // 8-bit text not yet handed out, from pos_
  qsizetype pos_ = 0;
  qsizetype scanned_ = 0;  // buffer_[pos_, scanned_) holds no line break
  // The next LF and CR found (-1: none in buffer_ up to lfSearched_ / crSearched_).
  qsizetype lfAt_ = -1, crAt_ = -1;
  qsizetype lfSearched_ = 0, crSearched_ = 0;
  bool started_ = false;
  bool eof_ = false;
  qint64 lineNumber_ = 0;
  qint64 bytesRead_ = 0;
  qint64 fileSize_ = 0;
};

}  // namespace velna
