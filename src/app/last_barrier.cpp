/*
 * Routes every event delivery of the application through a trap, so an exception that a handler
 * lets escape is reported with the event type and receiver, and the event counts as unhandled.
 */
#include "app/last_barrier.h"

namespace kvapp {

QString Escaped_At(const QObject* receiver, const QEvent* event) {
  QString who = QStringLiteral("?");
  // An unnamed receiver is named by its class name, and a null receiver stays "?".
  if (receiver)
    who = receiver->objectName().isEmpty()
              ? QString::fromLatin1(receiver->metaObject()->className())
              : receiver->objectName();
  const int type = event ? static_cast<int>(event->type()) : 0;
  return kv::OfModule(QStringLiteral("Event %1 to %2").arg(type).arg(who),
                      QStringLiteral("Kavelund_Application"));
}

}  // namespace kvapp

bool Kavelund_Application::notify(QObject* receiver, QEvent* event) {
  return kvapp::Deliver_Trapped(receiver, event,
                                [&] { return QApplication::notify(receiver, event); });
}
