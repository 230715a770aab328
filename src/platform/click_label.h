// A label that acts as a button: a left press and a release inside the label emit Clicked,
// as a button's click does (a press dragged off the label and released outside is no click).
// The settings board's colour and ratio fields and the legend editor's colour squares are
// such labels. Kept with the dialog host as the other widget piece every subsystem shares.
#pragma once

#include <QLabel>

namespace velna {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace velna
