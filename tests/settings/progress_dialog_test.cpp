// The progress dialog of long work: none for work shorter than half a second, then the step
// and how far it got, events handled while it is up, and its button cancels.
#include "platform/progress_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "platform/dialog_host.h"
#include "platform/guard.h"

namespace velna {
namespace {

QProgressDialog* ShownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

TEST(QtProgressTest, ShowsAfterHalfASecondWithItsStepAndItsButtonCancels) {
  QWidget owner;
  owner.show();
  {
    QtProgress progress(&owner, QStringLiteral("分布図を作成する"));
    progress.Begin(QStringLiteral("分布データを読み込んでいます"), 200);
    EXPECT_TRUE(progress.Advance(20));
    EXPECT_EQ(ShownDialog(), nullptr);

    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QThread::msleep(QtProgress::kShowAfterMs + 50);
    EXPECT_TRUE(progress.Advance(100));
    QProgressDialog* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(timerRan);  // events are handled while the work runs
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("分布図を作成する"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("分布データを読み込んでいます"));
    EXPECT_EQ(dialog->value(), dialog->maximum() / 2);
    EXPECT_TRUE(dialog->isModal());

    progress.Begin(QStringLiteral("分布データを描画しています"), 0);
    EXPECT_EQ(dialog->labelText(), QStringLiteral("分布データを描画しています"));
    EXPECT_EQ(dialog->maximum(), 0);  // an unknown amount: a busy bar
    EXPECT_TRUE(progress.Advance(5));

    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(progress.Advance(6));
  }
  EXPECT_EQ(ShownDialog(), nullptr);  // gone with the work
}

// The loop's side: a cancel surfaces as WorkCancelled, which ends a command without a box;
// without a progress nothing is asked.
TEST(QtProgressTest, CancelEndsTheCommandWithoutAMessage) {
  ScriptedDialogHost host;
  host.CancelAtStep = QStringLiteral("step");
  host.CancelAtDone = 10;
  auto progress = host.StartProgress(QStringLiteral("work"));
  int reached = 0;
  const bool done = RunGuarded(host, [&] {
    ProgressStep step(progress.get(), QStringLiteral("step"), 100, 4);
    for (int i = 0; i < 100; ++i) {
      step.Tick(i);
      reached = i;
    }
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(reached, 11);  // asked at 0, 4, 8, 12: cancelled there
  EXPECT_TRUE(host.Errors.isEmpty());
  EXPECT_EQ(host.ProgressAdvances, 4);

  ProgressStep none(nullptr, QStringLiteral("step"), 100, 1);
  EXPECT_NO_THROW(none.Tick(1000));
  EXPECT_NO_THROW(none.Check());
}

}  // namespace
}  // namespace velna
