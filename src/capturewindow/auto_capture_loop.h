#pragma once
// The capture window's unattended capture loop ("Autotest capture"): heat
// after heat on the first panel it makes a new file, starts it, records a
// number of segments of 3 to 10 s with pauses of 3 to 10 s into the active
// capture heat, and finishes it. Runs on a timer, so camera frames, the
// status timer and the operator's clicks go on meanwhile. The station
// reports every refusal on the way as it would to the operator; the loop
// goes on regardless.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class Capture_Station;

namespace kv {

class Auto_Capture_Loop : public QObject {
  Q_OBJECT

 public:
  struct Plan {
    int files = 0;
    int segments = 0;
  };
  // `second_ms`: the length of the loop's second (tests shorten it).
  explicit Auto_Capture_Loop(Capture_Station& station, QObject* parent = nullptr,
                             int second_ms = 1000);

  // "files,segments" as the input box takes it; nothing for an answer that
  // is not two whole numbers from 0 to 32767 (a cancelled box included).
  static std::optional<Plan> Parse_Answer(const QString& answer);
  // False while a loop runs.
  bool Start(const Plan& plan);
  void Stop();
  bool Running() const { return m_Step != Step::Idle; }
  // The length of the loop's second (tests shorten it).
  void Set_Second(int ms) { m_Second_Ms = ms; }
  // Whole seconds low..high inclusive; Random_Between unless a test says.
  void Set_Random(std::function<int(int low, int high)> random) { m_Random = std::move(random); }

 signals:
  // The loop's first line, for the event log and a fresh log box.
  void Started(const QString& message);
  // AppendMess: a line for the event log and the loop's log box.
  void Message(const QString& text);
  void Caption_Wanted(const QString& caption);
  // The loop is over (its message box has been answered).
  void Finished();

 private:
  enum class Step { Idle, New_File, Start, Segment_End, Next_Segment, Finish, Next_File };
  void Run_Step();
  void Wait(int seconds, Step next);
  void Start_Segment();
  void Append(const QString& text);

  Capture_Station& m_Station;
  int m_Second_Ms;
  std::function<int(int, int)> m_Random;
  QTimer m_Timer;
  Step m_Step = Step::Idle;
  Plan m_Plan;
  int m_File = 0;
  int m_Segment = 0;
};

}  // namespace kv
