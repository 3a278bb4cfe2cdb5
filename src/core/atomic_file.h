#pragma once
// Whole-file saves: the new content is written beside the file, synced, and
// renamed over it, so a crash leaves either the old or the new file.
#include <QByteArray>
#include <QString>

namespace kv {

// False on failure, with the reason in *error when given; the old file is then
// unchanged.
bool AtomicWriteFile(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace kv
