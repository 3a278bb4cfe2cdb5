#pragma once
// What every fuzz target needs once: the offscreen platform, a data folder
// and scratch folder of its own, and message boxes that answer at once.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/dialog_provider.h"

namespace kvfuzz {

class QuietDialogs : public kv::DialogProvider {
 public:
  int MsgBox(const QString&, int, const QString&) override { return kv::vbOK; }
  std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString FolderName(const QString&, const QString&) override { return {}; }
};

// A folder for the run's files; in memory where the system offers it.
inline QTemporaryDir& Scratch() {
  static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                               ? QStringLiteral("/dev/shm/kv_fuzz_XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/kv_fuzz_XXXXXX"));
  return dir;
}

inline QString Scratch_File(const QString& name) {
  return Scratch().path() + u'/' + name;
}

inline void Init() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_DATA_HOME", Scratch().path().toLocal8Bit());
  static int argc = 1;
  static char name[] = "kv_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  static QuietDialogs dialogs;
  kv::SetDefaultDialogs(&dialogs);
}

// A broken promise of the code under test: said, then a crash libFuzzer keeps.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "kv fuzz: %s\n", what);
  std::abort();
}

inline void Write(const QString& path, const uint8_t* data, size_t size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write the scratch file");
  if (f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
      static_cast<qint64>(size))
    Fail("cannot write the scratch file");
}

}  // namespace kvfuzz
