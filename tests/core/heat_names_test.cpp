// The names made from a heat ID: at the heat ID's length limit each of them,
// and each file its saves write beside it, fits a 255-byte file name; one
// byte more and one of them does not.
#include "core/heat_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/atomic_file.h"

namespace {

// Saves each name made from the heat ID twice, each over the one before, as
// the exports save them; the errors met.
QStringList Save_Each_Twice(const QString& folder, const QString& heat_id) {
  struct Name {
    QString name;
    bool backup;  // the XML export keeps one
  } names[] = {
      {kv::Result_Export_Name(heat_id, QStringLiteral(".csv")), false},
      {kv::Result_Export_Name(heat_id, QStringLiteral(".xml")), true},
      {kv::Frame_Export_Name(heat_id, 1), false},
      {kv::Frame_Export_Name(heat_id, INT32_MAX), false},
  };
  QStringList errors;
  for (const Name& n : names) {
    const QString path = QDir(folder).filePath(n.name);
    for (int round = 0; round < 2; ++round) {
      QString error;
      const QByteArray data = "round " + QByteArray::number(round);
      const bool saved = n.backup ? kv::AtomicWriteKeepingBackup(path, data, &error)
                                  : kv::AtomicWriteFile(path, data, &error);
      if (!saved) errors << n.name.left(20) + QStringLiteral(": ") + error;
    }
  }
  return errors;
}

TEST(HeatNames, AtTheLimitEveryNameAndItsSavesFitAndOneByteMoreDoesNot) {
  const qsizetype max = kv::Heat_Id_Bytes_Max(255);
  const struct {
    QString id;
    bool fits;
  } cases[] = {
      {QString(max, u'7'), true},
      {QString(max / 2, u'\u00e9'), true},  // two bytes each
      {QString(max + 1, u'7'), false},
      {QString(max / 2, u'\u00e9') + QStringLiteral("77"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.size());
    const QTemporaryDir folder;
    const QStringList errors = Save_Each_Twice(folder.path(), c.id);
    if (c.fits)
      EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    else
      EXPECT_FALSE(errors.isEmpty());
  }
  // The exports' names as they always were.
  EXPECT_EQ(kv::Result_Export_Name(QStringLiteral(" 12:A-3 "), QStringLiteral(".csv")),
            QStringLiteral("KV_Result_Heat12_A_3.csv"));
  EXPECT_EQ(kv::Frame_Export_Name(QStringLiteral("3/4"), 12), QStringLiteral("Heat3_4_0012.jpg"));
}

}  // namespace
