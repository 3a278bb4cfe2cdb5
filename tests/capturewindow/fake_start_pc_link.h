/*
 * Stands in for the start PC's link by recording messages instead of sending them: each send
 * override appends one line to sent, made of a fixed word plus any heat ID, caption or text.
 */
#pragma once
// A start PC that records what the station tells it.
#include <QStringList>

#include "capturewindow/start_pc_link.h"

namespace kvtest {

class FakeLink : public kv::Start_PC_Link {
 public:
  bool Connected() const override { return connected; }
  void Send_Active_Heat_Message() override { sent << QStringLiteral("active"); }
  void Send_Heat_Started(const QString& id) override { sent << QStringLiteral("started ") + id; }
  void Send_Heat_Aborted(const QString& id) override { sent << QStringLiteral("aborted ") + id; }
  void Send_Start_Refused(const QString& caption) override {
    sent << QStringLiteral("refused ") + caption;
  }
  void Send_Refusal(const QString& text) override { sent << QStringLiteral("refusal ") + text; }
  bool connected = true;
  // Kept in call order. Tests compare the whole list to exact lines such as "started 12", so
  // changing any prefix here breaks them.
  QStringList sent;
};

}  // namespace kvtest
