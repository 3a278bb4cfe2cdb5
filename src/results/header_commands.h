#pragma once
// The replay window's commands that change the open heat's header: its
// event name, heat 1's heat ID and its lane count. Each asks the operator
// first; Cancel changes nothing. The heat ID says when the header holds the
// new one, so what shows or exports it can follow.
#include <QString>

#include "results/header_write.h"

class cls_VideoFile_handler;

namespace kvres {

class Header_Commands {
 public:
  explicit Header_Commands(cls_VideoFile_handler& file) : file_(file) {}

  // The answer to `prompt` becomes the file's event name.
  void Ask_Event_Name(const QString& prompt);
  // "Give Heat ID!": heat 1's heat ID, offering the one it has; an empty
  // answer changes nothing, as Cancel does. True once the file's header
  // holds the new ID.
  bool Ask_Heat_ID();
  // "Lane numbers": the file's lane count, a whole number of 0 to 16.
  void Ask_Lane_Count();

 private:
  // The answer, or nothing after Cancel or without an open file ("No file
  // open!" is said then). The box offers `offered`.
  bool Ask(const QString& prompt, const QString& title, QString* answer,
           const QString& offered = {});
  static void Report(const Write_Outcome& outcome);

  cls_VideoFile_handler& file_;
};

}  // namespace kvres
