#include "capturewindow/control_box_remote.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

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
      // The part of a line read so far; an over-long line is skipped to its
      // end and answered once, so its tail never runs as a command.
      auto line = std::make_shared<QByteArray>();
      auto too_long = std::make_shared<bool>(false);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket, line, too_long] {
        for (const char c : socket->readAll()) {
          if (c != '\n') {
            if (line->size() < kMaxCommandLine)
              line->append(c);
            else
              *too_long = true;
            continue;
          }
          QString answer;
          if (*too_long)
            answer = Refuse_Long_Line();
          else if (const QString text = QString::fromUtf8(*line).trimmed(); !text.isEmpty())
            answer = Run_Command(text);
          line->clear();
          *too_long = false;
          if (!answer.isEmpty()) socket->write((answer + u'\n').toUtf8());
        }
      });
    }
  });
}

QString Control_Box_Remote::Refuse_Long_Line() {
  const QString text = QStringLiteral("error: line longer than %1 bytes").arg(kMaxCommandLine);
  Module_eventlog::Log_Event(QStringLiteral(" Simulated control box remote: command refused, ") +
                             text.mid(7));
  return text;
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
  Module_eventlog::Log_Event(QStringLiteral(" Simulated control box remote not available: ") +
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
