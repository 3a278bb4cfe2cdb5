#pragma once
// Whole files as bytes, for comparing what a save left on disk.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kvtest {

inline QByteArray File_Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Write_File(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

}  // namespace kvtest
