// The desktop's message and input boxes as the operator sees them: the whole
// title stays readable on a box whose text is short.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "coreui/qt_dialogs.h"

namespace kvtest {
namespace {

struct Shown_Box {
  QString title;
  int width = 0;
};

// Runs `open` (which opens a box through the desktop's dialogs), notes how
// the box stands once shown and answers it: a message box with its default
// button, an input box with OK.
Shown_Box Show(const std::function<void()>& open) {
  Shown_Box shown;
  QTimer hand;
  hand.setInterval(10);
  QObject::connect(&hand, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    hand.stop();
    shown.title = box->windowTitle();
    shown.width = box->width();
    if (auto* message = qobject_cast<QMessageBox*>(box))
      message->defaultButton()->click();
    else
      box->accept();
  });
  hand.start();
  open();
  return shown;
}

TEST(DesktopMessageBox, AShortTextLeavesRoomForTheWholeTitle) {
  struct Case {
    QString text;
    int style;
    QString title;  // empty: the program's name
    QString shown_title;
    int answer;
  };
  const Case cases[] = {
      {QStringLiteral("Override failed!"), kv::vbOKOnly, QString(), QStringLiteral("Kavelund"),
       kv::vbOK},
      {QStringLiteral("Nothing to export!"), kv::vbOKOnly + kv::vbExclamation, QString(),
       QStringLiteral("Kavelund"), kv::vbOK},
      {QStringLiteral("Printer error"), kv::vbOKOnly, QStringLiteral("Varregatta Heat: 12 Results"),
       QStringLiteral("Varregatta Heat: 12 Results"), kv::vbOK},
      {QStringLiteral("Override?"), kv::vbYesNo + kv::vbDefaultButton2,
       QStringLiteral("Kavelund/Marathon Duplicate entry"),
       QStringLiteral("Kavelund/Marathon Duplicate entry"), kv::vbNo},
      // An input box: its answer is the text it was given.
      {QStringLiteral("Enter event name!"), -1, QStringLiteral("Kavelund event name"),
       QStringLiteral("Kavelund event name"), 0},
  };
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  const QFontMetrics title_font(bold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const Shown_Box shown = Show([&] {
      if (c.style >= 0) {
        EXPECT_EQ(kv::DesktopDialogs().MsgBox(c.text, c.style, c.title), c.answer);
      } else {
        EXPECT_EQ(kv::DesktopDialogs().InputBox(c.text, c.title, QStringLiteral("Regatta")),
                  std::optional<QString>(QStringLiteral("Regatta")));
      }
    });
    EXPECT_EQ(shown.title, c.shown_title);
    // The title bar is as wide as the box; beside the title it holds the
    // window icon and three buttons with their spacing, about six lines'
    // height of the title font.
    EXPECT_GE(shown.width, title_font.horizontalAdvance(c.shown_title) + 6 * title_font.height())
        << "title " << c.shown_title.toStdString();
  }
}

}  // namespace
}  // namespace kvtest
