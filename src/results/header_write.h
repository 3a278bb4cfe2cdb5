#pragma once
// Changes to the open heat file's header that must reach the disk. The file
// is checked for writability before anything changes, and a rewrite that
// fails takes the file's own header back into memory, so nothing shows what
// the disk does not hold.
#include <QString>
#include <functional>
#include <optional>

class cls_VideoFile_handler;
class Cls_XML_header;

namespace kvres {

enum class Write_Status {
  kWritten,
  kNoFile,      // no video file open
  kReadOnly,    // refused before anything changed
  kRefused,     // refused for another reason before anything changed
  kNotWritten,  // the rewrite failed; the header was read back from disk
};

struct Write_Outcome {
  Write_Status status = Write_Status::kWritten;
  QString message;  // what the operator is told; empty when written
  bool Written() const { return status == Write_Status::kWritten; }
};

inline const QString kFileReadOnly = QStringLiteral("File is read-only!");

// The refusal when no file is open or the file may not be written, with
// `read_only_text` as its message; nullopt when a write may go ahead.
std::optional<Write_Outcome> Refuse_Unwritable(cls_VideoFile_handler& file,
                                               const QString& read_only_text);

// Applies `change` to the header document and rewrites the header in place
// with a data sync.
Write_Outcome Change_Header(cls_VideoFile_handler& file, const QString& read_only_text,
                            const std::function<void(Cls_XML_header&)>& change);

}  // namespace kvres
