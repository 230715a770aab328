// The distribution data file: CP932 text (UTF-8 and UTF-16 read too), one entry per line, ";"
// starting a comment that runs to the end of the line. Reading it into the record store.
#pragma once

#include <QString>
#include <functional>

namespace velna {

class RecordStore;

// Reads the data file fileName into store, line by line, each line without its comment: a
// line without ";" whole, a line starting with ";" not at all, any other line up to the ";"
// (blanks before it kept). Nothing else is checked; every line is stored as CP932 bytes,
// readable or not.
//
// The file's encoding is recognised by its bytes: CP932 lines are stored as they are (broken
// bytes included), UTF-8 (with or without a byte order mark) and UTF-16 lines are turned into
// CP932. Lines break at CR LF, LF or a lone CR; a last line without a break counts.
//
// replace: the store is cleared first (unsaved edits in the editor go with it), and at the
// end - also when the file could not be opened or read - setDataFileField(fileName) sets the
// board's data-file field. Without replace the lines follow those already held and the field
// is left alone.
//
// Throws std::runtime_error naming the file: "<file> を読み込めません" for a file that cannot
// be opened or read (missing, a folder, a read error), "<file> は通常のファイルではありません"
// for a FIFO, a device or a socket (never opened for reading), "<file> の <n> 行目が長すぎます
// ..." for a line over 64 MB, "<file> の <n> 行目に Shift-JIS で表せない文字があります" for a
// UTF-8 or UTF-16 line CP932 cannot hold. The lines read up to then stay in the store (a file
// that cannot be opened leaves the store as it was, not even cleared).
void LoadDataFile(RecordStore& store, const QString& fileName, bool replace,
                  const std::function<void(const QString&)>& setDataFileField = {});

}  // namespace velna
