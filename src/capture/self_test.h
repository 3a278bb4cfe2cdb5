#pragma once
// The self-test of a station: plays every QD3 recording of a folder in the
// replay window, once or pass after pass, or checks each recording's frame
// records and lists the result; and drives the capture station through one
// heat (new file, start, one segment, finish). It runs on timers, so the
// program stays responsive and Abort is always heard; it never waits inside
// a handler. What it asks of the replay window and the capture station goes
// out as signals; the self-test window only passes the operator's clicks on.
#include <QFileInfoList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

namespace kv {

// The steps of the capture heat test, in their order.
enum class Capture_Test_Step : uint8_t {
  Heat_ID,        // the first panel's heat ID becomes "atest"
  New_File,       // New file on the first panel
  Start,          // a local start of the first panel
  Capture_Start,  // a capture segment of the active capture heat begins
  Capture_End,    // ... and ends
  Finish,         // the first panel is finished
};

class Self_Test : public QObject {
  Q_OBJECT

 public:
  // A recording is processed only when longer than this.
  static constexpr int64_t kSmallestPlayed = 1048576;

  struct Run_Options {
    QString folder;
    QString skip_text;    // files to pass over at the start of a run
    bool loop = false;    // pass after pass instead of once
    bool report = false;  // check each recording instead of playing it
  };

  // `second_ms`: the length of the waits' second (tests shorten it).
  explicit Self_Test(QObject* parent = nullptr, int second_ms = 1000);

  // One run over the folder. A folder that does not exist or a skip text
  // that is not a whole number is reported and nothing starts (false).
  // Ignored (false) while a run is going on.
  bool Start_Run(const Run_Options& options);
  // Runs after runs without end, each as Start_Run, until Abort, Stop() or a
  // folder with nothing to process.
  bool Play_Forever(const Run_Options& options);
  // The run stops at its next file.
  void Abort();
  // Ends the runs and the capture test at once, without a message.
  void Stop();
  bool Running() const { return m_State != State::Idle; }
  bool Abort_Flag() const { return m_Abort; }

  int32_t Played_Run() const { return m_Played_Run; }
  int32_t Played_Total() const { return m_Played_Total; }
  int32_t QD3_Files() const { return m_QD3_Files; }

  // A file of a test folder is a QD3 recording when its suffix says so, in
  // any case; the folder's name has no say.
  static bool Is_Recording(const QFileInfo& file);
  // The file report's line for the recording: path, sample-size and
  // frame-count mismatch, the header's and the measured figures, "***" when
  // either is off. Empty when it could not be opened (the file object said why).
  static QString Report_Line(const QString& path);

  // The capture heat test; false while one is going on.
  bool Start_Capture_Test();
  bool Capture_Test_Running() const { return m_Capture_Step >= 0; }

 public slots:
  // The replay window has played the file asked for; `opened` is the file
  // it had open (empty when it opened none).
  void Play_Ended(const QString& opened);
  // The replay window did not play the file, for the reason given: the
  // file is logged as not played and not counted. With `ends_run` (a reason
  // that holds for every file) the run ends there and says why; otherwise
  // it goes on with the next file.
  void Play_Refused(const QString& path, const QString& why, bool ends_run);

 signals:
  // The counters moved (played this run, in total, QD3 files).
  void Counters_Changed();
  void Log_Cleared();
  // One line for the run's log.
  void Log_Line(const QString& line);
  // False: green, the run may go on; true: red, Abort was pressed.
  void Abort_Shown(bool aborted);
  // The replay window is to open and play the file, then call Play_Ended.
  void Play_Wanted(const QString& path);
  void Capture_Step_Wanted(kv::Capture_Test_Step step);
  void Run_Ended();

 private:
  enum class State : uint8_t { Idle, Next_File, Playing, After_Play };
  bool Begin(const Run_Options& options, bool without_end);
  void Next_File();
  void File_Done();
  void End_Run();
  void After(int ms, State next);
  void Capture_Step();

  Run_Options m_Options;
  int m_Second_Ms;
  bool m_Forever = false;
  bool m_Abort = false;
  State m_State = State::Idle;
  QFileInfoList m_Files;
  int m_Index = 0;
  int32_t m_Skip = 0;
  int32_t m_Played_Run = 0;
  int32_t m_Played_Total = 0;
  int32_t m_QD3_Files = 0;
  // Files processed in the current pass (played, reported or skipped), and
  // those the replay window would not play.
  int32_t m_Pass_Processed = 0;
  int32_t m_Pass_Refused = 0;
  QTimer m_Timer;
  QTimer m_Capture_Timer;
  int m_Capture_Step = -1;
};

}  // namespace kv
