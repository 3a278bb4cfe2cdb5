#pragma once
// Text boxes whose text goes into heat files, exports or over the start PC
// link take only characters that Windows-1252 holds; anything else would be
// stored and sent as "?" without a word. A refused character (typed, pasted
// or dropped) leaves the text as it was and is named in a message.
#include <QString>

class QLineEdit;

namespace kv {

// `what` names the box's text in the message ("the heat ID").
void Accept_Cp1252_Only(QLineEdit* box, const QString& what);

// The program puts a text into such a box (one read from a file): it is
// shown as it is, and characters of it that the page cannot hold stay
// editable in that box; only the ones typed are refused.
void Set_Checked_Text(QLineEdit* box, const QString& text);

}  // namespace kv
