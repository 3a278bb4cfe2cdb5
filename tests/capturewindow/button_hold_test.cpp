// A button held down: a box shown while its press is still being answered
// ends the hold, and the end is told after the beginning, once; a hold ends
// with the last button let go.
#include "capturewindow/button_hold.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>

#include "support/fakes.h"

namespace {

// `time`: the event's own time on the window system's clock (0: none).
void Send(QWidget* w, QEvent::Type type, quint64 time = 0) {
  const QPointF at(2, 2);
  QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  event.setTimestamp(time);
  QApplication::sendEvent(w, &event);
}

TEST(ButtonHold, ABoxShownWhileThePressIsAnsweredEndsTheHoldAfterItsBeginning) {
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("Capture"), &window);
  window.show();
  kv::Button_Hold hold(button);
  QStringList told;
  QObject::connect(&hold, &kv::Button_Hold::Began, [&] {
    told << QStringLiteral("began");
    // As a refusal's message box: shown and answered inside the press.
    QDialog box(&window);
    box.setModal(true);
    box.show();
    QCoreApplication::processEvents();
    box.hide();
    told << QStringLiteral("answered");
  });
  QObject::connect(&hold, &kv::Button_Hold::Ended, [&] { told << QStringLiteral("ended"); });

  Send(button, QEvent::MouseButtonPress);
  EXPECT_FALSE(hold.Held());
  Send(button, QEvent::MouseButtonRelease);
  EXPECT_EQ(told, QStringList({"began", "answered", "ended"}));

  // The next press is held until its release: another button let go
  // elsewhere while it is held ends nothing.
  told.clear();
  QObject::disconnect(&hold, &kv::Button_Hold::Began, nullptr, nullptr);
  Send(button, QEvent::MouseButtonPress);
  EXPECT_TRUE(hold.Held());
  QMouseEvent other(QEvent::MouseButtonRelease, QPointF(1, 1), window.mapToGlobal(QPointF(1, 1)),
                    Qt::RightButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &other);
  EXPECT_TRUE(hold.Held());
  Send(button, QEvent::MouseButtonRelease);
  EXPECT_FALSE(hold.Held());
  EXPECT_EQ(told, QStringList{"ended"});
}

// A press the program gets to late (its UI thread was busy) begins the
// hold at the press's own moment on the tick clock.
TEST(ButtonHold, APressTheProgramGetsToLateKeepsItsOwnMoment) {
  kvtest::FakeClock clock;
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("Capture"), &window);
  window.show();
  kv::Button_Hold hold(button);
  clock.tick = 50000;
  Send(button, QEvent::MouseButtonPress, 7000);  // read as it happened
  EXPECT_EQ(hold.Press_Tick(), 50000u);
  Send(button, QEvent::MouseButtonRelease, 7100);
  clock.tick = 60000;
  Send(button, QEvent::MouseButtonPress, 14000);  // 3000 ms late
  EXPECT_EQ(hold.Press_Tick(), 57000u);
  Send(button, QEvent::MouseButtonRelease, 14100);
}

}  // namespace
