// The marathon registration file as a front office (or a failing disk) may
// leave it: load it, read every value, edit a few with texts of any
// script, save, load the saved file and find every value as it was.
#include <QStringList>
#include <cstdint>

#include "fuzz_support.h"
#include "marathon/marathon_file.h"

namespace {

using kvmar::Heat_Field;
using kvmar::Marathon_File;

constexpr Heat_Field kFields[] = {Heat_Field::Num, Heat_Field::Name, Heat_Field::High_Competitor,
                                  Heat_Field::Start};

QStringList Values(const Marathon_File& f) {
  QStringList out{f.Event_Name()};
  for (int heat = 1; heat <= Marathon_File::kHeats; ++heat)
    for (Heat_Field field : kFields) out << f.Value(heat, field);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString path = kvfuzz::Scratch_File(QStringLiteral("marathon.xml"));
  kvfuzz::Write(path, data, size);
  Marathon_File f;
  if (!f.Load(path, nullptr)) return 0;
  (void)Values(f);
  // The edits take their heat, field and text from the input's last bytes,
  // read as UTF-8: the values an operator or a front office may give.
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QByteArray tail = bytes.right(24);
  const QString text = QString::fromUtf8(tail);
  const int heat = 1 + static_cast<unsigned char>(tail.isEmpty() ? 0 : tail[0]) % 60;
  f.Set_Value(heat, kFields[heat % 4], text);
  f.Set_Value(61 - heat, Heat_Field::Name, text + QStringLiteral(" \u010C\u20AC\U0001F6A3"));
  f.Set_Event_Name(text.left(8));
  const QStringList edited = Values(f);
  QString why;
  if (!f.Save(path, &why)) kvfuzz::Fail("a loaded registration file does not save");
  Marathon_File again;
  if (!again.Load(path, &why)) kvfuzz::Fail("a saved registration file does not load");
  if (Values(again) != edited) kvfuzz::Fail("a value changed through a save");
  return 0;
}
