/*
 * Checks that an enhanced metafile crosses the Windows clipboard in both directions: bytes that Qt
 * offers as image/x-emf must reach other programs as CF_ENHMETAFILE, and a metafile put there
 * through the system's own calls must read back under that MIME name. InstallClipboardFormats has
 * to run before either. Both tests skip themselves unless Qt runs on its windows platform plugin,
 * and elsewhere one test checks that there is nothing to install.
 */
#include "platform/clipboard_formats.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velna {
namespace {

#ifdef Q_OS_WIN

// A small metafile made by the system itself: a filled rectangle.
QByteArray SystemMetafile() {
  const RECT frame{0, 0, 2000, 1000};  // 0.01 mm
  // The description is two texts, each ended by a NUL, with one more NUL to close; the literal's
  // own terminator is that last one.
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, L"Velna\0test\0");
  if (!dc) return {};
  Rectangle(dc, 10, 10, 60, 30);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  if (!emf) return {};
  // Called without a buffer, GetEnhMetaFileBits returns the size needed, so it is called twice.
  const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
  QByteArray bytes(qsizetype(size), '\0');
  GetEnhMetaFileBits(emf, size, reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(emf);
  return bytes;
}

// What another program pasting a metafile gets.
QByteArray PastedMetafile() {
  QByteArray bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  // The handle belongs to the clipboard, so it is not deleted here, and its bits are copied before
  // the clipboard is closed.
  if (auto emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE))) {
    const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
    bytes.resize(qsizetype(size));
    GetEnhMetaFileBits(emf, size, reinterpret_cast<BYTE*>(bytes.data()));
  }
  CloseClipboard();
  return bytes;
}

TEST(ClipboardFormatsTest, MetafileIsOfferedAsTheSystemsOwnFormat) {
  if (QGuiApplication::platformName() != QStringLiteral("windows"))
    GTEST_SKIP() << "needs the windows platform plugin, not "
                 << qPrintable(QGuiApplication::platformName());
  ASSERT_TRUE(InstallClipboardFormats());
  const QByteArray emf = SystemMetafile();
  ASSERT_GT(emf.size(), 100);

  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("image/x-emf"), emf);
  mime->setData(QStringLiteral("image/svg+xml"), QByteArrayLiteral("<svg/>"));
  // The clipboard takes ownership of the mime object, so the test must not delete it.
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  EXPECT_EQ(PastedMetafile(), emf);

  // A copy without a metafile offers none (and the old one is gone).
  auto* text = new QMimeData;
  text->setText(QStringLiteral("x"));
  QGuiApplication::clipboard()->setMimeData(text);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
}

TEST(ClipboardFormatsTest, AMetafileFromAnotherProgramReadsAsEmfBytes) {
  if (QGuiApplication::platformName() != QStringLiteral("windows"))
    GTEST_SKIP() << "needs the windows platform plugin";
  ASSERT_TRUE(InstallClipboardFormats());
  const QByteArray emf = SystemMetafile();
  ASSERT_FALSE(emf.isEmpty());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_ENHMETAFILE,
                   SetEnhMetaFileBits(UINT(emf.size()), reinterpret_cast<const BYTE*>(emf.data())));
  CloseClipboard();
  const QMimeData* got = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->data(QStringLiteral("image/x-emf")), emf);
}

#else

TEST(ClipboardFormatsTest, MetafileIsOfferedAsTheSystemsOwnFormat) {
  EXPECT_FALSE(InstallClipboardFormats());  // nothing to install
  GTEST_SKIP() << "the system metafile clipboard format exists only on Windows; here the "
                  "metafile travels by its MIME names (see the export tests)";
}

#endif

}  // namespace
}  // namespace velna
