/*
 * Turns an exception into the text shown to the user, and holds a wait cursor for a scope.
 */
#include "platform/guard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "platform/convert.h"
#include "platform/cp932.h"

namespace velna {

QString ErrorMessage(const std::exception& e) {
  if (const auto* convert = dynamic_cast<const ConvertError*>(&e)) {
    const QString text =
        Cp932Decode(QByteArrayView(convert->Text().data(), qsizetype(convert->Text().size())));
    return convert->GetKind() == ConvertError::Kind::Integer
               ? QStringLiteral("'%1' は整数ではありません").arg(text)
               : QStringLiteral("'%1' は浮動小数点数ではありません").arg(text);
  }
  // what() must be UTF-8 here, unlike the CP932 bytes of a conversion error.
  return QString::fromUtf8(e.what());
}

BusyCursorScope::BusyCursorScope() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so the destructor may pop one only if this scope pushed it.
    active_ = true;
  }
}

BusyCursorScope::~BusyCursorScope() {
  if (active_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace velna
