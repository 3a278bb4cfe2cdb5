#include "coreui/cp1252_text_box.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QValidator>

#include "core/text_codec.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

// Each character of the text that the 1252 page cannot hold, in order.
QStringList All_Outside_Cp1252(const QString& text) {
  QStringList found;
  for (QString rest = text, c; !(c = First_Outside_Cp1252(rest)).isEmpty();
       rest = rest.mid(rest.indexOf(c) + c.size()))
    found.append(c);
  return found;
}

class Cp1252_Validator final : public QValidator {
 public:
  Cp1252_Validator(const QString& what, QObject* parent) : QValidator(parent), what_(what) {}

  void Allow(const QString& text) {
    for (const QString& c : All_Outside_Cp1252(text))
      if (!allowed_.contains(c)) allowed_.append(c);
  }

  State validate(QString& input, int&) const override {
    const QString refused = Refused(input);
    if (refused.isEmpty()) return Acceptable;
    // The box is still inside its key or paste handling: the message waits
    // until that is done, and one edit gives one message.
    if (!message_queued_) {
      message_queued_ = true;
      QTimer::singleShot(0, this, [this, refused] {
        message_queued_ = false;
        MsgBox(Outside_Cp1252_Message(refused, what_), vbExclamation);
      });
    }
    return Invalid;
  }

 private:
  QString Refused(const QString& input) const {
    for (const QString& c : All_Outside_Cp1252(input))
      if (!allowed_.contains(c)) return c;
    return {};
  }

  QString what_;
  QStringList allowed_;  // characters the program put in, each once
  mutable bool message_queued_ = false;
};

}  // namespace

void Accept_Cp1252_Only(QLineEdit* box, const QString& what) {
  box->setValidator(new Cp1252_Validator(what, box));
}

void Set_Checked_Text(QLineEdit* box, const QString& text) {
  if (auto* v =
          const_cast<Cp1252_Validator*>(dynamic_cast<const Cp1252_Validator*>(box->validator())))
    v->Allow(text);
  box->setText(text);
}

}  // namespace kv
