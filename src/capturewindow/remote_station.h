#pragma once
// What the remote inputs (the start PC's TCP link and the USB control box) ask
// of the capture station. The capture station implements it; tests use a fake.
//
// Starts and aborts from these inputs never open a modal box: the station
// answers with a refusal instead, which the input reports in its own way
// (over the link, in the log, as a non-modal notice).
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace kv {

enum class Start_Source { Remote, Box };

struct Heat_Answer {
  enum Kind {
    Done,             // the start or abort was written
    Already_Started,  // a start for a panel already started in this run (m1)
    Refused           // any other refusal; text says why
  };
  Kind kind = Done;
  QString text;  // the refusal text shown to the operator, e.g. "File not initiated!"
};

// The refusal of a start on a panel started in this run; the start PC knows
// it by this exact text.
inline QString Already_Started_Text(const QString& caption) {
  return caption + QStringLiteral(" already started! (m1)");
}

// The marathon registration as the box's start button reaches it: the
// program hands the capture station one while the marathon windows exist.
class Marathon_Start_Target {
 public:
  virtual ~Marathon_Start_Target() = default;
  virtual bool Visible() const = 0;
  // Stamps the chosen heat's start (asking first over an earlier one).
  virtual void Start_From_Box() = 0;
};

class Remote_Station {
 public:
  virtual ~Remote_Station() = default;

  // The panel that start signals and the start PC's abort act on
  // (m_Active_Start_Heat), and the panel capture segments write to
  // (m_Active_Capture_Heat); both read anew at each event.
  virtual int Start_Heat() const = 0;
  virtual int Capture_Heat() const = 0;

  virtual QString Heat_ID(int panel) const = 0;  // as typed, may be empty
  virtual QString Caption(int panel) const = 0;  // "Heat A" ...
  virtual bool File_Initiated(int panel) const = 0;
  virtual bool Started(int panel) const = 0;  // started on the capture clock

  // A start signal arrived at tick `arrival` (none: just now): the station
  // takes its moment now (the last picture the camera took by then, the time
  // of day) and returns the start to run with it, for the panel the input
  // names when it gets to handle the signal.
  //
  // That start is the Start button's (with the source in the trace line)
  // without any modal box: "File not initiated!", "Error! Can't find file!"
  // and "Heat already started! (m2)" come back as Refused, a start on a panel
  // started in this run as Already_Started. The caller answers the start PC
  // for these; on success the station sends the heat-started message itself,
  // as it does for every start.
  using Start_Call = std::function<Heat_Answer(int panel)>;
  virtual Start_Call Stamp_Start(Start_Source source, std::optional<uint32_t> arrival) = 0;
  // The abort of the panel without question or box ("Heat not started!" comes
  // back as Refused); on success the station sends the heat-aborted message.
  virtual Heat_Answer Abort_Heat_From(int panel) = 0;
  // True while the operator's own abort question is open: a remote abort
  // waits for the answer.
  virtual bool Abort_Question_Open() const = 0;

  // Capture segments of the panel (the capture switch), the start from the
  // moment the box read the switch (none: now).
  virtual void Capture_Start(int panel, std::optional<uint32_t> moment) = 0;
  virtual void Capture_End(int panel) = 0;

  // New file and Capture commands, enabled when the box attaches.
  virtual void Enable_Commands(bool enable) = 0;

  // Marathon mode: the start button stamps the marathon window's heat while
  // that window is visible.
  virtual bool Marathon_Mode() const = 0;
  virtual bool Marathon_Window_Visible() const = 0;
  virtual void Marathon_Start_From_Box() = 0;
};

}  // namespace kv
