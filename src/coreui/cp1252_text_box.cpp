#include "coreui/cp1252_text_box.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

#include "core/text_codec.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

class Cp1252_Validator final : public QValidator {
 public:
  Cp1252_Validator(const QString& what, QObject* parent) : QValidator(parent), what_(what) {}

  State validate(QString& input, int&) const override {
    const QString refused = First_Outside_Cp1252(input);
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
  QString what_;
  mutable bool message_queued_ = false;
};

}  // namespace

void Accept_Cp1252_Only(QLineEdit* box, const QString& what) {
  box->setValidator(new Cp1252_Validator(what, box));
}

}  // namespace kv
