#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace velna {

void InstallFontSubstitutions() {
#ifndef Q_OS_WIN
  const QString sans = QStringLiteral("Noto Sans CJK JP");
  const QString serif = QStringLiteral("Noto Serif CJK JP");
  // insertSubstitutions appends only names the list lacks, so running this twice leaves the same
  // order.
  QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), {QStringLiteral("IPAGothic"), sans});
  QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"), {QStringLiteral("IPAMincho"), serif});
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                             {QStringLiteral("IPAPGothic"), sans});
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐ明朝"), {QStringLiteral("IPAPMincho"), serif});
#endif
}

}  // namespace velna
