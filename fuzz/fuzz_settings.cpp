// The settings file as another program (or a failing disk) may leave it:
// read keys from it, write one key, and find every other key unchanged.
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "core/settings_store.h"
#include "core/text_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::Init();
  return 0;
}

// One scratch file serves every input, and kvfuzz::Write truncates it, so each run reads only this
// input's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QString path = kvfuzz::Scratch_File(QStringLiteral("settings.ini"));
  kvfuzz::Write(path, data, size);
  // The keys the file names, under the section each stands in.
  const QStringList lines =
      kv::FromCp1252(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
          .split(QLatin1Char('\n'));
  // sections and keys are parallel lists, at most 16 pairs. A line becomes a key only under a
  // named section and with '=' past its first character. For example, "[Canoe]" then
  // "last_dir=/x\r" gives the pair Canoe / last_dir, because trimmed() drops the "\r".
  QStringList sections, keys;
  QString section;
  for (const QString& line : lines) {
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.contains(u']')) {
      // This takes the text between '[' and the first ']'. A "[]" line gives an empty section, and
      // keys are skipped until the next header.
      section = t.mid(1, t.indexOf(u']') - 1).trimmed();
    } else if (t.indexOf(u'=') > 0 && !section.isEmpty() && keys.size() < 16) {
      sections << section;
      keys << t.left(t.indexOf(u'=')).trimmed();
    }
  }
  // Each value is read before the write, with "-" where the key is missing.
  QStringList before;
  for (qsizetype i = 0; i < keys.size(); ++i)
    before << Non_dependant::Read_Ini_String(sections[i], keys[i], path, QStringLiteral("-"));
  const QString probe = QStringLiteral("value 1");
  if (Non_dependant::Write_Ini_String(QStringLiteral("Canoe"), QStringLiteral("probe"), probe,
                                      path) != 1)
    kvfuzz::Fail("writing a key failed");
  if (Non_dependant::Read_Ini_String(QStringLiteral("Canoe"), QStringLiteral("probe"), path, {}) !=
      probe)
    kvfuzz::Fail("a written key reads back otherwise");
  // The probe's own key is left out when it appears in the file, because its value is meant to
  // change. The match ignores case, as the comparison does.
  for (qsizetype i = 0; i < keys.size(); ++i) {
    const bool same_key = sections[i].compare(QLatin1String("Canoe"), Qt::CaseInsensitive) == 0 &&
                          keys[i].compare(QLatin1String("probe"), Qt::CaseInsensitive) == 0;
    if (!same_key && Non_dependant::Read_Ini_String(sections[i], keys[i], path,
                                                    QStringLiteral("-")) != before[i])
      kvfuzz::Fail("writing one key changed another");
  }
  return 0;
}
