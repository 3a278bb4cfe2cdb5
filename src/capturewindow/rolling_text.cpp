/*
 * Keeps the newest lines of a log in a fixed ring of 1-based slots, where m_Last_Line is the slot
 * of the newest line and m_Wrapped marks that every slot has been filled. Text_line maps k,
 * counted from the oldest line, onto a slot. Display_Lines reads the ring back in that order into
 * a text box.
 */
#include "capturewindow/rolling_text.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "capturewindow/capture_names.h"
#include "core/error_trap.h"
#include "core/vb.h"

void Class_rolling_text::Set_Lines(int16_t count) {
  // A count of zero or less gives no slots, and each later Add_Line then raises.
  m_Lines = QStringList(count > 0 ? count : 0, QString());
  m_Last_Line = 0;
  m_Wrapped = false;
}

void Class_rolling_text::Add_Line(const QString& text) {
  const int16_t n = static_cast<int16_t>(m_Lines.size());
  if (n == 0) vb::Raise(vb::kSubscript);
  ++m_Last_Line;
  if (m_Last_Line > n) {
    m_Last_Line = 1;
    m_Wrapped = true;
  }
  // Example with 3 slots: the fourth line sets m_Last_Line to 1 and m_Wrapped to true, and goes
  // into slot 1.
  m_Lines[m_Last_Line - 1] = text;
}

int16_t Class_rolling_text::Num_Used_Lines() const {
  return m_Wrapped ? static_cast<int16_t>(m_Lines.size()) : m_Last_Line;
}

QString Class_rolling_text::Text_line(int16_t k) const {
  if (k < 1 || k > Num_Used_Lines()) vb::Raise(vb::kSubscript);
  if (!m_Wrapped) return m_Lines[k - 1];
  const int n = static_cast<int>(m_Lines.size());
  int i = m_Last_Line + k;
  // The oldest line sits just after the newest one. With 3 slots and m_Last_Line 1, k=1 gives slot
  // 2, while k=3 gives 4, which wraps to slot 1, the newest.
  if (i > n) i -= n;
  return m_Lines[i - 1];
}

void Display_Lines(const Class_rolling_text& ring, QPlainTextEdit* box) {
  kv::Trap(kv::OfSub(QStringLiteral("Display_Lines"), kv::capwin::kForm), [&] {
    if (!box) vb::Raise(vb::kNoObject);
    QString text;
    for (int16_t k = 1; k <= ring.Num_Used_Lines(); ++k) text += ring.Text_line(k) + u'\n';
    box->setPlainText(text);
    // The text ends with a line break: the newest line sits just above
    // the empty last one, so showing the end shows it last.
    box->moveCursor(QTextCursor::End);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
  });
}
