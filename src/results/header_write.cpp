#include "results/header_write.h"

#include <exception>

#include "core/atomic_file.h"
#include "results/error_reason.h"
#include "videofile/video_file_handler.h"

namespace kvres {

std::optional<Write_Outcome> Refuse_Unwritable(cls_VideoFile_handler& file,
                                               const QString& read_only_text) {
  if (!file.File_open())
    return Write_Outcome{Write_Status::kNoFile, QStringLiteral("No video file open!")};
  // The flag is taken when the file is opened; the file may have been made
  // read-only since.
  if (file.Read_only() || kv::IsReadOnlyFile(file.File_name()))
    return Write_Outcome{Write_Status::kReadOnly, read_only_text};
  return std::nullopt;
}

Write_Outcome Change_Header(cls_VideoFile_handler& file, const QString& read_only_text,
                            const std::function<void(Cls_XML_header&)>& change) {
  if (auto refused = Refuse_Unwritable(file, read_only_text)) return *refused;
  QString why;
  try {
    change(file.XML_Header());
    if (file.Write_XML_Header()) return {};
  } catch (const std::exception& e) {
    why = Error_Reason(e);
  }
  // The document may hold the change (or part of it) while the disk does
  // not: the file's own header is taken back.
  QString message = QStringLiteral("Could not write to the file!");
  if (!why.isEmpty()) message += u' ' + why;
  try {
    file.Read_QD3_Headers();
    message += QStringLiteral("\r\nThe results shown are those in the file.");
  } catch (const std::exception& e) {
    message +=
        QStringLiteral("\r\nThe file's header could not be read back either: ") + Error_Reason(e);
  }
  return {Write_Status::kNotWritten, message};
}

}  // namespace kvres
