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

// One client of the socket. A command can let events run (a start's message
// box waits for the operator), and the client may go or write more meanwhile:
// its lines wait their turn, and nothing of it is deleted while a command
// of it runs.
class Control_Box_Remote::Client : public QObject {
 public:
  Client(Control_Box_Remote& remote, QLocalSocket* socket)
      : QObject(&remote), remote_(remote), socket_(socket) {
    socket->setParent(this);
    // What waits unread stays with the client, not in this program.
    socket->setReadBufferSize(4 * (kMaxCommandLine + 1));
    connect(socket, &QLocalSocket::readyRead, this, &Client::Run_Lines);
    connect(socket, &QLocalSocket::disconnected, this, &Client::Gone);
  }

 private:
  void Run_Lines() {
    if (running_) return;  // the outer call takes the new lines in turn
    running_ = true;
    while (!dropped_) {
      // Taken off the socket first: an answer to a client that has closed
      // closes the socket, and the lines it sent before must still run.
      if (unread_.isEmpty() && socket_->bytesAvailable() > 0) unread_ = socket_->readAll();
      if (unread_.isEmpty()) break;
      const qsizetype end = unread_.indexOf('\n');
      Add_To_Line(QByteArrayView(unread_).first(end < 0 ? unread_.size() : end));
      unread_.remove(0, end < 0 ? unread_.size() : end + 1);
      if (end < 0) continue;
      QString answer;
      if (too_long_)
        answer = remote_.Refuse_Long_Line();
      else if (const QString text = QString::fromUtf8(line_).trimmed(); !text.isEmpty())
        answer = remote_.Run_Command(text);
      line_.clear();
      too_long_ = false;
      if (!answer.isEmpty()) Answer(answer);
    }
    running_ = false;
    if (gone_ || dropped_) deleteLater();
  }

  void Add_To_Line(QByteArrayView part) {
    const qsizetype room = kMaxCommandLine - line_.size();
    if (part.size() > room) {
      too_long_ = true;
      part = part.first(room);
    }
    line_.append(part);
  }

  void Answer(const QString& line) {
    // The client went while its command ran.
    if (gone_ || socket_->state() != QLocalSocket::ConnectedState) return;
    socket_->write((line + u'\n').toUtf8());
    socket_->flush();
    if (socket_->bytesToWrite() > kMaxUnreadAnswers)
      Drop(QStringLiteral("more than %1 bytes of answers unread").arg(kMaxUnreadAnswers));
  }

  // The lines it sent before it went still run.
  void Gone() {
    gone_ = true;
    if (!running_) Run_Lines();
  }

  void Drop(const QString& why) {
    Module_eventlog::Log_Event(QStringLiteral(" Simulated control box remote: client dropped, ") +
                               why);
    dropped_ = true;
    gone_ = true;
    socket_->disconnect(this);
    socket_->abort();
  }

  Control_Box_Remote& remote_;
  QLocalSocket* socket_;
  QByteArray unread_;  // taken off the socket, not run yet
  QByteArray line_;    // of the line being read; an over-long line is skipped to its end
  bool too_long_ = false;
  bool running_ = false;
  bool gone_ = false;
  bool dropped_ = false;
};

Control_Box_Remote::Control_Box_Remote(SimControlBox& box, QObject* parent)
    : QObject(parent), box_(box) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) new Client(*this, socket);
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
