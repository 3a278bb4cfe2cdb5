#pragma once
// The [active_heats] value of a started heat: path, "started", the start's
// time of day, heat ID and the JPEG room of a frame record, joined by ",".
// The heat ID is the one free text among them: its "," and "%" are written
// as "%2C" and "%25", so it can never shift the fields after it.
#include <QString>
#include <cstdint>
#include <optional>

namespace kv {

struct Active_Heat_Value {
  QString path;
  int32_t start_local = 0;  // ms since local midnight
  QString heat_id;          // as typed
  int32_t jpeg_room = 0;    // bytes
};

QString Format_Active_Heat(const Active_Heat_Value& value);

// The value of a heat left started; nullopt for any other value (a finished
// heat, an empty key, damaged text). Values of earlier versions, whose heat
// ID was written as typed, read the same way.
std::optional<Active_Heat_Value> Parse_Active_Heat(const QString& text);

}  // namespace kv
