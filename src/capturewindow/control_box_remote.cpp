#include "capturewindow/control_box_remote.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include "core/event_log.h"
#include "platform/sim_control_box.h"

namespace kv {
namespace {

std::optional<bool> Level(const QString& word) {
  if (word == QLatin1String("on") || word == QLatin1String("1")) return true;
  if (word == QLatin1String("off") || word == QLatin1String("0")) return false;
  return std::nullopt;
}

}  // namespace

Control_Box_Remote::Control_Box_Remote(SimControlBox& box, QObject* parent)
    : QObject(parent), box_(box) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        while (socket->canReadLine()) {
          const QString line = QString::fromUtf8(socket->readLine(256)).trimmed();
          if (line.isEmpty()) continue;
          socket->write((Run_Command(line) + u'\n').toUtf8());
        }
        // A line with no end that fills the buffer is not a command.
        if (socket->bytesAvailable() > 256) socket->abort();
      });
    }
  });
}

bool Control_Box_Remote::Listen(const QString& path) {
  QString where = path;
  if (where.isEmpty()) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return false;
    where = folder + u'/' + QLatin1String(kControlBoxSocketName);
  }
  // Only one program runs per runtime folder: a socket left there is stale.
  QLocalServer::removeServer(where);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(where)) return true;
  Module_eventlog::Log_Event(QStringLiteral("Simulated control box remote not available: ") +
                             server_.errorString());
  return false;
}

QString Control_Box_Remote::Run_Command(const QString& line) {
  const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
  const QString command = words.value(0).toLower();
  bool index_ok = false;
  const int index = words.value(1).toInt(&index_ok);
  const bool index_valid = index_ok && index >= 0 && index < ControlBox::kInputs;
  if (command == QLatin1String("plug")) {
    box_.Plug();
  } else if (command == QLatin1String("unplug")) {
    box_.Unplug();
  } else if (command == QLatin1String("input")) {
    const std::optional<bool> level = Level(words.value(2));
    if (!index_valid || !level || words.size() != 3) return QStringLiteral("error: input N on|off");
    box_.SetInput(index, *level);
  } else if (command == QLatin1String("pulse")) {
    bool ms_ok = true;
    const int ms = words.size() > 2 ? words[2].toInt(&ms_ok) : 100;
    if (!index_valid || !ms_ok || ms < 0 || ms > 60000 || words.size() > 3)
      return QStringLiteral("error: pulse N [ms]");
    box_.SetInput(index, true);
    QTimer::singleShot(ms, this, [this, index] { box_.SetInput(index, false); });
  } else if (command == QLatin1String("state")) {
    QString inputs, outputs;
    for (int i = 0; i < ControlBox::kInputs; ++i) {
      inputs += box_.InputState(i).value_or(false) ? u'1' : u'0';
      outputs += box_.OutputState(i).value_or(false) ? u'1' : u'0';
    }
    return QStringLiteral("attached %1 inputs %2 outputs %3")
        .arg(box_.IsAttached() ? 1 : 0)
        .arg(inputs, outputs);
  } else {
    return QStringLiteral("error: unknown command ") + command;
  }
  return QStringLiteral("ok");
}

std::unique_ptr<Control_Box_Remote> Drive_Simulated_Box(ControlBox& box, QObject* parent) {
  auto* sim = dynamic_cast<SimControlBox*>(&box);
  if (!sim) return nullptr;
  auto remote = std::make_unique<Control_Box_Remote>(*sim, parent);
  if (!remote->Listen()) return nullptr;
  return remote;
}

}  // namespace kv
