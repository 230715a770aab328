/*
 * Builds a fixed-size modal window that shows an icon drawn in code and four lines of text. The
 * constructor makes the child widgets, which their parent deletes, and fills in the version text
 * last. The window can be shown repeatedly, and each show event centres it again.
 */
#include "app/about_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace velna {

namespace {

// The program icon: a small map with a plotted mark.
QPixmap ProgramPixmap() {
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(192, 220, 192));
  QPainter p(&pixmap);
  p.setPen(QColor(0, 0, 128));
  p.setBrush(Qt::white);
  // A one-pixel pen outlines pixels 2 to 29, so a two-pixel green margin stays on every side of
  // the 32-pixel image.
  p.drawRect(2, 2, 27, 27);
  p.setPen(QPen(Qt::black, 2));
  p.drawPolyline(QPolygon({QPoint(8, 26), QPoint(12, 16), QPoint(18, 12), QPoint(24, 5)}));
  p.setPen(Qt::black);
  p.setBrush(Qt::blue);
  p.drawEllipse(QPoint(17, 19), 3, 3);
  return pixmap;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral(" バージョン情報"));
  setFixedSize(345, 133);
  setModal(true);

  ProgramIcon = new QLabel(this);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(12, 12, 35, 35);
  // Stretches the 32-pixel image to fill the 35-pixel label.
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(ProgramPixmap());

  ProductName = new QLabel(QStringLiteral("Velna for Windows"), this);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  ProductName->setGeometry(60, 10, 270, 20);
  Version = new QLabel(this);
  Version->setObjectName(QStringLiteral("Version"));
  Version->setGeometry(60, 32, 270, 20);
  Comments = new QLabel(QStringLiteral("植物の三面分布図を描くプログラム"), this);
  Comments->setObjectName(QStringLiteral("Comments"));
  Comments->setGeometry(60, 54, 270, 20);
  Copyright = new QLabel(QStringLiteral("Linux / Qt 版"), this);
  Copyright->setObjectName(QStringLiteral("Copyright"));
  Copyright->setGeometry(60, 76, 270, 20);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  // Centred by hand: (345 - 75) / 2 = 135, so a new window or button width needs a new x.
  OKButton->setGeometry(135, 100, 75, 26);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  // Must follow the creation of the Version label, which it writes to.
  FormCreate();
}

void TAboutBox::FormCreate() {
  Version->setText(QStringLiteral("Velna Version 3.94"));
}

// A position the user dragged the window to is not kept for the next show.
void TAboutBox::showEvent(QShowEvent* event) {
  // Centred on the screen, not on the main window.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // move() places the outer frame, hence the corner of the frame rectangle and not of the client
    // area.
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

}  // namespace velna
