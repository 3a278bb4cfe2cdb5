#pragma once
// Resources built into the program: the start sound and the help texts.
#include <QByteArray>
#include <QString>

namespace kv {
// The bytes of a built-in resource: "POP" (the WAV sound), "VCROP" (crop
// help), "JPGQ" (JPEG quality help). Empty for an unknown name.
QByteArray Core_Resource(const QString& name);
// A help text resource, each byte taken as one character.
QString Core_Resource_Text(const QString& name);
}  // namespace kv
