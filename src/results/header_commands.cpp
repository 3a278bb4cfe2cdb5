/*
 * Asks the operator for one header value at a time and passes the answer to Change_Header, which
 * applies it to the open file's header and rewrites it. Ask is the common gate: it needs an open
 * file, and Cancel means no change. Report shows the write's message only when the write did not
 * succeed.
 */
#include "results/header_commands.h"

#include <optional>

#include "platform/dialog_provider.h"
#include "results/header_write.h"
#include "results/lane_results.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace kvres {

bool Header_Commands::Ask(const QString& prompt, const QString& title, QString* answer,
                          const QString& offered) {
  if (!file_.File_open()) {
    kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
    return false;
  }
  // An empty optional is Cancel. An empty string is a real answer, and for the event name it is
  // written as given.
  const std::optional<QString> given = kv::Dialogs().InputBox(prompt, title, offered);
  if (!given) return false;
  *answer = *given;
  return true;
}

void Header_Commands::Report(const Write_Outcome& outcome) {
  if (!outcome.Written()) kv::MsgBox(outcome.message, kv::vbExclamation);
}

void Header_Commands::Ask_Event_Name(const QString& prompt) {
  QString name;
  if (!Ask(prompt, {}, &name)) return;
  Report(Change_Header(file_, kFileReadOnly,
                       [&name](Cls_XML_header& header) { header.Event_name(name); }));
}

bool Header_Commands::Ask_Heat_ID() {
  QString id;
  const QString current = file_.File_open() ? file_.Heat_ID(1) : QString();
  if (!Ask(QStringLiteral("Give Heat ID!"), {}, &id, current)) return false;
  // One stray Enter on an emptied field must not wipe the ID everywhere.
  if (id.trimmed().isEmpty()) return false;
  // The ID is stored as typed, with any surrounding spaces; only the emptiness test above trims.
  const Write_Outcome outcome =
      Change_Header(file_, kFileReadOnly, [&id](Cls_XML_header& header) { header.Heat_ID(1, id); });
  Report(outcome);
  return outcome.Written();
}

void Header_Commands::Ask_Lane_Count() {
  QString text;
  if (!Ask(QStringLiteral("Lane numbers"), {}, &text)) return;
  bool ok = false;
  // toInt rejects fractions and words, so "8.5" or "eight" ends at the message, while " 8 "
  // becomes 8. The 0 to kLanes check also keeps the int16_t cast below exact.
  const int lanes = text.trimmed().toInt(&ok);
  if (!ok || lanes < 0 || lanes > kLanes) {
    kv::MsgBox(QStringLiteral("Set lanenums: \"") + text +
                   QStringLiteral("\" is not a lane count of 0 to ") + QString::number(kLanes) +
                   QStringLiteral("; the file keeps its lanes."),
               kv::vbExclamation);
    return;
  }
  Report(Change_Header(file_, kFileReadOnly,
                       [lanes](Cls_XML_header& header) { header.Num_Lanes(int16_t(lanes)); }));
}

}  // namespace kvres
