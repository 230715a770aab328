// The clipboard formats of the system that Qt does not offer by itself.
#pragma once

namespace velna {

// The enhanced metafile of a figure travels in QMimeData as "image/x-emf". On Windows this
// also offers it as the system's own metafile format (CF_ENHMETAFILE), which is what other
// Windows programs paste, and reads that format back as "image/x-emf"; the metafile handle
// is made only when a program asks for it. Elsewhere it does nothing. Call it after the
// QGuiApplication exists; true when the system's formats are offered (again true on a
// second call).
bool InstallClipboardFormats();

}  // namespace velna
