// The distribution data file: CP932 text, one entry per line, ";" starting a comment that
// runs to the end of the line. Reading it into the record store.
#pragma once

#include <QString>
#include <functional>

namespace velna {

class Progress;
class RecordStore;

// Reads the data file fileName into store, line by line (LF or CR LF; a last line without a
// break counts), each line without its comment: a line without ";" whole, a line starting
// with ";" not at all, any other line up to the ";" (blanks before it kept). Nothing else is
// checked; every line is stored as bytes, readable or not.
//
// replace: the store is cleared first (unsaved edits in the editor go with it), and at the
// end - also when the file could not be opened or read - setDataFileField(fileName) sets the
// board's data-file field. Without replace the lines follow those already held and the field
// is left alone.
//
// A file that cannot be opened or read (missing, a folder, a read error) throws
// std::runtime_error "<file> を読み込めません"; the lines read up to then stay in the store
// (a file that cannot be opened leaves the store as it was, not even cleared).
//
// progress (may be null) hears of the bytes read; when the user cancels, WorkCancelled is
// thrown and the store holds exactly the lines it held before (edits taken back included),
// the field is not set.
void LoadDataFile(RecordStore& store, const QString& fileName, bool replace,
                  const std::function<void(const QString&)>& setDataFileField = {},
                  Progress* progress = nullptr);

// The step's text in the progress dialog.
QString ReadingDataStep();

}  // namespace velna
