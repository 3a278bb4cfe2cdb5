// The capture window's text boxes whose text reaches heat files, exports or
// the start PC: characters Windows-1252 cannot hold are refused and named,
// never turned into "?" on the way.
#include <QKeyEvent>
#include <QLineEdit>

#include "capture_window_fixture.h"

namespace kvtest {
namespace {

// Typed as the keyboard delivers text: one key event per character (an
// emoji is one event holding its surrogate pair).
void Type(QLineEdit* box, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
    QApplication::sendEvent(box, &press);
    i += n - 1;
  }
}

class CaptureWindowText : public CaptureWindowTest {
 protected:
  // The boxes, with what their message calls their text.
  std::vector<std::pair<QLineEdit*, QString>> Boxes() {
    return {{window->Text_Event_name, "the event name"},
            {P(0).Text_Heat_ID, "the heat ID"},
            {P(1).Text_Heat_ID, "the heat ID"},
            {P(2).Text_Heat_ID, "the heat ID"},
            {window->findChild<QLineEdit*>(QStringLiteral("Text_to_send")),
             "a message to the start PC"}};
  }
  // The messages shown once the box's own handling is done.
  QStringList Messages() {
    QCoreApplication::processEvents();
    QStringList out;
    for (const ShownMessage& m : dialogs.messages) out << m.text;
    dialogs.messages.clear();
    return out;
  }
};

TEST_F(CaptureWindowText, CharactersOutsideWindows1252AreRefusedAndNamed) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
  for (auto& [box, what] : Boxes()) {
    ASSERT_NE(box, nullptr);
    box->clear();
    Type(box, QStringLiteral("K1 \u010C"));
    EXPECT_EQ(box->text(), QStringLiteral("K1 ")) << what.toStdString();
    EXPECT_EQ(
        Messages(),
        QStringList{QStringLiteral("The character \"\u010C\" (U+010C) cannot be used in ") + what +
                    QStringLiteral(": heat files, exports and the start PC link hold "
                                   "Western European (Windows-1252) characters only.")});

    // A paste holding one such character is refused whole.
    box->insert(QStringLiteral("500m ") + emoji + QStringLiteral(" A"));
    EXPECT_EQ(box->text(), QStringLiteral("K1 "));
    const QStringList pasted = Messages();
    ASSERT_EQ(pasted.size(), 1) << what.toStdString();
    EXPECT_TRUE(pasted[0].startsWith(QStringLiteral("The character \"") + emoji +
                                     QStringLiteral("\" (U+1F600)")))
        << pasted[0].toStdString();

    // What the page holds goes in, the euro sign and the quotes of its
    // upper half included.
    Type(box, QStringLiteral("G\u00f6teborg \u20ac\u201c?\u201d"));
    EXPECT_EQ(box->text(), QStringLiteral("K1 G\u00f6teborg \u20ac\u201c?\u201d"));
    EXPECT_TRUE(Messages().isEmpty());
  }
  // The station holds the heat IDs and the event name as typed.
  EXPECT_EQ(station->Panel(1).heat_id, QStringLiteral("K1 G\u00f6teborg \u20ac\u201c?\u201d"));
  window->Text_Event_name_LostFocus();
  EXPECT_EQ(station->Event_Name(), QStringLiteral("K1 G\u00f6teborg \u20ac\u201c?\u201d"));
}

}  // namespace
}  // namespace kvtest
