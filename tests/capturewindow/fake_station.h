#pragma once
// A capture station for the remote inputs: three panels whose start, abort
// and capture calls are recorded; starts and aborts answer as the station's
// rules do and announce themselves over the link like the real station.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "capturewindow/remote_station.h"
#include "capturewindow/tcp_link.h"
#include "platform/clock.h"
#include "support/capture_fakes.h"

namespace kvtest {

class FakeStation : public kv::Remote_Station {
 public:
  struct Panel {
    QString id;
    bool initiated = false;
    bool started = false;
  };
  std::array<Panel, 3> panels;
  int start_heat = 0;
  int capture_heat = 0;
  bool question_open = false;
  bool marathon = false;
  bool marathon_window = false;
  kv::Tcp_Link* link = nullptr;
  QStringList calls;
  std::vector<uint32_t> stamps;  // arrival tick of each start
  // The moment of each capture start (the box's reading of the switch).
  std::vector<std::optional<uint32_t>> capture_moments;
  // Runs inside a start (as a message box or wait of the real start would).
  std::function<void()> during_start;

  int Start_Heat() const override { return start_heat; }
  int Capture_Heat() const override { return capture_heat; }
  QString Heat_ID(int p) const override { return panels[p].id; }
  QString Caption(int p) const override { return QStringLiteral("Heat ") + QChar(u'A' + p); }
  bool File_Initiated(int p) const override { return panels[p].initiated; }
  bool Started(int p) const override { return panels[p].started; }

  // Each start names the tick its signal arrived at.
  Start_Call Stamp_Start(kv::Start_Source source, std::optional<uint32_t> arrival) override {
    const uint32_t stamp = arrival.value_or(kv::SystemClock().TickMs());
    return [this, source, stamp](int p) { return Start(p, source, stamp); };
  }
  kv::Heat_Answer Start(int p, kv::Start_Source source, uint32_t stamp) {
    calls << QStringLiteral("start %1 %2")
                 .arg(p)
                 .arg(source == kv::Start_Source::Remote ? "remote" : "box");
    stamps.push_back(stamp);
    if (during_start) during_start();
    Panel& panel = panels[p];
    if (!panel.initiated) return {kv::Heat_Answer::Refused, QStringLiteral("File not initiated!")};
    if (panel.started)
      return {kv::Heat_Answer::Already_Started, Caption(p) + " already started! (m1)"};
    panel.started = true;
    if (link) link->Send_Heat_Started(panel.id);
    return {};
  }
  kv::Heat_Answer Abort_Heat_From(int p) override {
    calls << QStringLiteral("abort %1").arg(p);
    Panel& panel = panels[p];
    if (!panel.started) return {kv::Heat_Answer::Refused, QStringLiteral("Heat not started!")};
    panel.started = false;
    if (link) link->Send_Heat_Aborted(panel.id);
    return {};
  }
  bool Abort_Question_Open() const override { return question_open; }
  void Capture_Start(int p, std::optional<uint32_t> moment) override {
    calls << QStringLiteral("capture start %1").arg(p);
    capture_moments.push_back(moment);
  }
  void Capture_End(int p) override { calls << QStringLiteral("capture end %1").arg(p); }
  void Enable_Commands(bool on) override { calls << QStringLiteral("enable %1").arg(on); }
  bool Marathon_Mode() const override { return marathon; }
  bool Marathon_Window_Visible() const override { return marathon_window; }
  void Marathon_Start_From_Box() override { calls << QStringLiteral("marathon start"); }
};

// Lets events run for a while (for what must not happen).
inline void Let_Events_Run(int ms) {
  WaitUntil([] { return false; }, ms);
}

}  // namespace kvtest
