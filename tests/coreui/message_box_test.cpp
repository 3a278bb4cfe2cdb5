// The desktop's message boxes as the operator sees them: the whole title
// stays readable on a box whose text is short.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "coreui/qt_dialogs.h"

namespace kvtest {
namespace {

struct Shown_Box {
  QString title;
  int width = 0;
  int answer = 0;
};

// Opens the box through the desktop's dialogs, notes how it stands once
// shown and answers it with its default button.
Shown_Box Show(const QString& text, int style, const QString& title) {
  Shown_Box shown;
  QTimer hand;
  hand.setInterval(10);
  QObject::connect(&hand, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    hand.stop();
    shown.title = box->windowTitle();
    shown.width = box->width();
    box->defaultButton()->click();
  });
  hand.start();
  shown.answer = kv::DesktopDialogs().MsgBox(text, style, title);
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
  };
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  const QFontMetrics title_font(bold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const Shown_Box shown = Show(c.text, c.style, c.title);
    EXPECT_EQ(shown.title, c.shown_title);
    EXPECT_EQ(shown.answer, c.answer);
    // The title bar is as wide as the box; beside the title it holds the
    // window icon and three buttons with their spacing, about six lines'
    // height of the title font.
    EXPECT_GE(shown.width, title_font.horizontalAdvance(c.shown_title) + 6 * title_font.height())
        << "title " << c.shown_title.toStdString();
  }
}

}  // namespace
}  // namespace kvtest
