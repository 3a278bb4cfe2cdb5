#pragma once
// A ring of the newest text lines of a log: once full, each new line pushes
// out the oldest.
#include <QString>
#include <QStringList>
#include <cstdint>

class QPlainTextEdit;

class Class_rolling_text {
 public:
  // Gives the ring its slots, all empty; called once, right after creation.
  void Set_Lines(int16_t count);
  void Add_Line(const QString& text);
  // N once the ring has wrapped, else the lines added so far.
  int16_t Num_Used_Lines() const;
  // Line k (1 .. Num_Used_Lines) counted from the oldest held; raises error 9
  // for any other k.
  QString Text_line(int16_t k) const;

 private:
  QStringList m_Lines;  // slot 1 is m_Lines[0]
  int16_t m_Last_Line = 0;
  bool m_Wrapped = false;
};

// Rebuilds the box from the ring, oldest line first, each line ending with a
// line break, and scrolls so the newest line is the last one seen. The box is
// read-only text: nothing in a line is taken as markup.
void Display_Lines(const Class_rolling_text& ring, QPlainTextEdit* box);
