#pragma once
// What the capture station tells the start PC. The TCP link implements it;
// with no link installed the station sends nothing and answers every start
// refusal with a message box.
#include <QString>

namespace kv {

class Start_PC_Link {
 public:
  virtual ~Start_PC_Link() = default;
  virtual bool Connected() const = 0;
  // The start heat changed or its file was created: the link builds the
  // active heat status from the station's start heat.
  virtual void Send_Active_Heat_Message() = 0;
  // A start was written into the heat file of the panel with this heat ID.
  virtual void Send_Heat_Started(const QString& heat_id) = 0;
  // The start of the panel with this heat ID was aborted (from anywhere).
  virtual void Send_Heat_Aborted(const QString& heat_id) = 0;
  // A start arrived for a panel already started ("Heat A" ...).
  virtual void Send_Start_Refused(const QString& panel_caption) = 0;
  // A start of the start PC's taken at first and refused once its heat
  // file would not take it: the refusal's text, as an answer of its own.
  virtual void Send_Refusal(const QString& text) = 0;
};

}  // namespace kv
