/*
 * Carries enhanced metafiles between Qt's "image/x-emf" data and the Windows clipboard format
 * CF_ENHMETAFILE, in both directions. One converter is registered with the Qt application: for
 * data going out it names the system format and turns the bytes into a metafile handle on request,
 * and for data coming in it asks the source object for a handle and copies its bytes out. The
 * registration happens once per process; on platforms other than Windows the function just returns
 * false.
 */
#include "platform/clipboard_formats.h"

#include <QtGlobal>  // Q_OS_WIN

#ifdef Q_OS_WIN

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qwindowsmime_p.h>
#include <QGuiApplication>
#include <QMimeData>

#include <windows.h>

namespace velna {

namespace {

const QString& EmfMime() {
  static const QString mime = QStringLiteral("image/x-emf");
  return mime;
}

// Offering, querying and fetching all use this one description, so they cannot disagree. An lindex
// of -1 asks for the whole content.
FORMATETC EmfFormat() {
  FORMATETC f{};
  f.cfFormat = CF_ENHMETAFILE;
  f.ptd = nullptr;
  f.dwAspect = DVASPECT_CONTENT;
  f.lindex = -1;
  f.tymed = TYMED_ENHMF;
  return f;
}

// Qt's converters know text, images and its own named formats; this one knows the
// metafile. Registered converters are asked before Qt's own.
class EnhMetafileMime final : public QNativeInterface::Private::QWindowsMime {
 public:
  bool canConvertFromMime(const FORMATETC& format, const QMimeData* data) const override {
    // tymed is a bit mask of the media the receiver accepts, so it is tested with &: TYMED_ENHMF |
    // TYMED_ISTREAM passes, TYMED_HGLOBAL alone does not.
    return format.cfFormat == CF_ENHMETAFILE && (format.tymed & TYMED_ENHMF) &&
           data->hasFormat(EmfMime());
  }

  bool convertFromMime(const FORMATETC& format, const QMimeData* data,
                       STGMEDIUM* medium) const override {
    if (!canConvertFromMime(format, data)) return false;
    const QByteArray emf = data->data(EmfMime());
    if (emf.isEmpty()) return false;
    const HENHMETAFILE handle =
        SetEnhMetaFileBits(UINT(emf.size()), reinterpret_cast<const BYTE*>(emf.constData()));
    if (!handle) return false;  // not a metafile the system can read
    medium->tymed = TYMED_ENHMF;
    medium->hEnhMetaFile = handle;
    medium->pUnkForRelease = nullptr;  // the receiver deletes the handle
    return true;
  }

  QList<FORMATETC> formatsForMime(const QString& mimeType, const QMimeData*) const override {
    if (mimeType != EmfMime()) return {};
    return {EmfFormat()};
  }

  bool canConvertToMime(const QString& mimeType, IDataObject* object) const override {
    if (mimeType != EmfMime()) return false;
    FORMATETC f = EmfFormat();
    // QueryGetData only asks whether the format is on offer; no metafile is fetched yet.
    return object->QueryGetData(&f) == S_OK;
  }

  QVariant convertToMime(const QString& mimeType, IDataObject* object, QMetaType) const override {
    if (mimeType != EmfMime()) return {};
    FORMATETC f = EmfFormat();
    STGMEDIUM medium{};
    if (object->GetData(&f, &medium) != S_OK) return {};
    QByteArray bytes;
    if (medium.tymed == TYMED_ENHMF && medium.hEnhMetaFile) {
      // With a null buffer the call returns the size needed; the second call must then copy
      // exactly that many bytes, or the result is dropped as a failure.
      const UINT size = GetEnhMetaFileBits(medium.hEnhMetaFile, 0, nullptr);
      bytes.resize(qsizetype(size));
      if (size == 0 || GetEnhMetaFileBits(medium.hEnhMetaFile, size,
                                          reinterpret_cast<BYTE*>(bytes.data())) != size)
        bytes.clear();
    }
    // A successful GetData hands the medium to us, so it is released even when it holds something
    // unexpected. The bytes are a copy by now and outlive the handle.
    ReleaseStgMedium(&medium);
    if (bytes.isEmpty()) return {};
    return bytes;
  }

  QString mimeForFormat(const FORMATETC& format) const override {
    return format.cfFormat == CF_ENHMETAFILE ? EmfMime() : QString();
  }
};

}  // namespace

bool InstallClipboardFormats() {
  using QNativeInterface::Private::QWindowsApplication;
  // Set only after a registration, so a call that failed because no application existed yet can be
  // repeated later.
  static bool installed = false;
  if (installed) return true;
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QWindowsApplication>() : nullptr;
  if (!app) return false;  // another platform plugin (offscreen): its clipboard is Qt's own
  static EnhMetafileMime converter;  // lives as long as the program: Qt keeps a pointer
  app->registerMime(&converter);
  installed = true;
  return true;
}

}  // namespace velna

#else

namespace velna {

bool InstallClipboardFormats() {
  return false;
}

}  // namespace velna

#endif
