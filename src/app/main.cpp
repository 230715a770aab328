// Velna: three-view distribution maps of plant records in Japan.
#include <QApplication>

#include "app/fonts.h"
#include "app/main_window.h"
#include "app/version.h"

int main(int argc, char** argv) {
  velna::Version = velna::ReadVersion();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velna"));
  QApplication::setApplicationDisplayName(QStringLiteral("Velna for Windows"));
  velna::InstallFontSubstitutions();

  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  velna::TForm1 form(arguments);
  form.show();
  return app.exec();
}
