#include "replay/single_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <cerrno>
#include <memory>
#include <utility>

#include "core/atomic_file.h"
#include "core/settings_store.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

namespace Replay_Instance {
namespace {

const QString kLockName = QStringLiteral("Kavelund_HDMI.lock");

// An open file or folder, closed (and so unlocked) with the object.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd, o.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The locks of this process: the data folder's lock file and the folder
// itself (which a user who may not write in it can lock too), and the
// login's lock file.
struct Locks {
  Fd data_file, data_folder, login_file;
};

std::unique_ptr<Locks>& Held() {
  static std::unique_ptr<Locks> held;
  return held;
}

QString& Last_Refusal() {
  static QString refusal;
  return refusal;
}

enum class Lock_Result { Taken, Held_Elsewhere, Not_Lockable };

Lock_Result Lock(const Fd& fd) {
  if (fd.fd < 0) return Lock_Result::Not_Lockable;
  int r;
  do r = ::flock(fd.fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return Lock_Result::Taken;
  return errno == EWOULDBLOCK ? Lock_Result::Held_Elsewhere : Lock_Result::Not_Lockable;
}

// The lock file, opened for writing where it may be (made where it is
// missing, writable for whoever may write in its folder), else for reading:
// a lock needs no more. Nothing is made in a folder read-only for everyone.
Fd Open_Lock_File(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const QString folder = QFileInfo(path).absolutePath();
  if (kv::ReadOnlyFolderOf(path).isEmpty()) {
    Fd made(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (made.fd >= 0) {
      struct stat st = {};
      if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        ::fchmod(made.fd, st.st_mode & 0666);
      return made;
    }
  }
  Fd fd(::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (fd.fd < 0) fd = Fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  return fd;
}

QString User_Name() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
    return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

// Who holds a lock, as its lock file tells it: "key value" lines.
QByteArray Holder_Record() {
  return QStringLiteral("pid %1\nuser %2\nhost %3\nsince %4\n")
      .arg(QCoreApplication::applicationPid())
      .arg(User_Name(), QSysInfo::machineHostName(),
           kv::SystemClock().Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
      .toUtf8();
}

// False for a lock file opened for reading only: it keeps what it holds.
bool Empty_Record(const Fd& fd) {
  return fd.fd >= 0 && ::ftruncate(fd.fd, 0) == 0;
}

void Write_Holder(const Fd& fd) {
  const QByteArray record = Holder_Record();
  if (!Empty_Record(fd)) return;
  // A record cut short names no process: the next program says so.
  [[maybe_unused]] const ssize_t written =
      ::pwrite(fd.fd, record.constData(), size_t(record.size()), 0);
}

QByteArray Read_All(const Fd& fd) {
  QByteArray bytes(4096, '\0');
  const ssize_t n = ::pread(fd.fd, bytes.data(), size_t(bytes.size()), 0);
  return n > 0 ? bytes.left(n) : QByteArray();
}

// The holder as the operator is told of it; empty when it cannot be told.
QString Holder_Text(const Fd& fd) {
  QByteArray record = Read_All(fd);
  // The holder writes its record just after taking the lock.
  for (int i = 0; i < 10 && record.isEmpty(); ++i) {
    kv::SystemClock().SleepMs(20);
    record = Read_All(fd);
  }
  QString pid, user, host, since;
  for (const QString& line : QString::fromUtf8(record).split(u'\n')) {
    const QString key = line.section(u' ', 0, 0), value = line.section(u' ', 1);
    if (key == QLatin1String("pid")) pid = value;
    if (key == QLatin1String("user")) user = value;
    if (key == QLatin1String("host")) host = value;
    if (key == QLatin1String("since")) since = value;
  }
  bool number = false;
  const qint64 id = pid.toLongLong(&number);
  if (!number || id <= 0) return {};
  // A holder that could not write its own record left one of a program
  // that has ended.
  if (host == QSysInfo::machineHostName() && ::kill(pid_t(id), 0) != 0 && errno == ESRCH) return {};
  QString text = QStringLiteral("process %1").arg(pid);
  if (!user.isEmpty()) text += QStringLiteral(" of user ") + user;
  if (!host.isEmpty()) text += QStringLiteral(" on ") + host;
  if (!since.isEmpty()) text += QStringLiteral(", running since ") + since;
  return text;
}

QString Refused(const QString& what, const Fd& fd) {
  const QString holder = fd.fd >= 0 ? Holder_Text(fd) : QString();
  return what +
         (holder.isEmpty() ? QStringLiteral("another program, which could not be told") : holder) +
         u'.';
}

}  // namespace

QString Lock_Path() {
  // Where the settings and logs are: found as the initialisation finds it.
  const QString folder = Module_AppUserData::Get_Local_AppData_Folder();
  return folder.isEmpty() ? QString() : folder + u'/' + kLockName;
}

QString Login_Lock_Path() {
  // The runtime folder is per login and emptied at log-out.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + u'/' + kLockName;
}

bool Claim() {
  Last_Refusal().clear();
  if (Held()) return true;
  auto locks = std::make_unique<Locks>();
  // A data folder that cannot be found or made has nothing to guard: the
  // initialisation says so.
  if (const QString path = Lock_Path(); !path.isEmpty()) {
    const QString held_by =
        QStringLiteral("It uses the data folder %1: ").arg(QFileInfo(path).absolutePath());
    locks->data_file = Open_Lock_File(path);
    locks->data_folder = Fd(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Either held is held; a file system that cannot lock one leaves the other.
    if (Lock(locks->data_file) == Lock_Result::Held_Elsewhere ||
        Lock(locks->data_folder) == Lock_Result::Held_Elsewhere) {
      Last_Refusal() = Refused(held_by, locks->data_file);
      return false;
    }
  }
  locks->login_file = Open_Lock_File(Login_Lock_Path());
  if (Lock(locks->login_file) == Lock_Result::Held_Elsewhere) {
    Last_Refusal() = Refused(QStringLiteral("It runs for this login: "), locks->login_file);
    return false;
  }
  // Both held: this program is the one a later program is told of.
  Write_Holder(locks->data_file);
  Write_Holder(locks->login_file);
  Held() = std::move(locks);
  return true;
}

QString Refusal() {
  return Last_Refusal();
}

void Release() {
  // A program that takes the locks over but may not write its record then
  // leaves none rather than this one's.
  if (Locks* held = Held().get()) {
    Empty_Record(held->data_file);
    Empty_Record(held->login_file);
  }
  Held().reset();
}

bool Claim_Or_Refuse() {
  if (Claim()) return true;
  kv::MsgBox(QStringLiteral("An instance of this program already running...\r\n") + Refusal(),
             kv::vbOKOnly);
  return false;
}

}  // namespace Replay_Instance
