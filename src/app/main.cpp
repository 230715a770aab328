// Velna: three-view distribution maps of plant records in Japan.
#include <QApplication>

#include "app/main_window.h"
#include "app/version.h"
#include "platform/clipboard_formats.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
  velna::Version = velna::ReadVersion();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velna"));
  QApplication::setApplicationDisplayName(QStringLiteral("Velna for Windows"));
  velna::InstallFontSubstitutions();
  velna::InstallClipboardFormats();

  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  velna::TForm1 form(arguments);
  form.show();
  return app.exec();
}
