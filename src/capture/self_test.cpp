/*
 * Runs two machines on their own timers. In a run, Begin checks the options and lists the folder.
 * m_Timer then drives Next_File, which takes the next QD3 recording longer than kSmallestPlayed
 * and checks it at once (report), counts it unplayed (skip) or asks the replay window to play it.
 * While Playing, the machine waits for Play_Ended, which is followed by one second in After_Play
 * and then File_Done, or for Play_Refused. The capture test steps through kCaptureWaits on
 * m_Capture_Timer and emits one step each time.
 */
#include "capture/self_test.h"

#include <QDir>
#include <array>

#include "core/time_utils.h"
#include "platform/dialog_provider.h"
#include "videofile/video_file_handler.h"

namespace kv {

namespace {

QString Truth(bool v) {
  return v ? QStringLiteral("True") : QStringLiteral("False");
}

// The wait before each step of the capture heat test, in seconds.
constexpr std::array<int, 6> kCaptureWaits = {0, 1, 1, 1, 2, 1};

}  // namespace

Self_Test::Self_Test(QObject* parent, int second_ms) : QObject(parent), m_Second_Ms(second_ms) {
  m_Timer.setSingleShot(true);
  // A wait is never cut short: coarse timers may fire a few per cent early.
  m_Timer.setTimerType(Qt::PreciseTimer);
  // Dispatches on the state set by After; a timeout in Idle or Playing does nothing.
  connect(&m_Timer, &QTimer::timeout, this, [this] {
    if (m_State == State::After_Play)
      File_Done();
    else if (m_State == State::Next_File)
      Next_File();
  });
  m_Capture_Timer.setSingleShot(true);
  connect(&m_Capture_Timer, &QTimer::timeout, this, &Self_Test::Capture_Step);
}

bool Self_Test::Is_Recording(const QFileInfo& file) {
  return file.suffix().compare(QLatin1String("qd3"), Qt::CaseInsensitive) == 0;
}

QString Self_Test::Report_Line(const QString& path) {
  // A file object of its own: the replay window's file stays open as it is.
  cls_VideoFile_handler file;
  file.ID_string(QStringLiteral("Autotest"));
  // Both the open result and File_open() must hold; either failing gives the empty line that
  // callers read as "could not be opened".
  if (!file.Open_File(path) || !file.File_open()) return {};
  const bool size_off = file.RGB_samplesize_error();
  const bool count_off = file.RGB_Numsamples_error();
  QString line = path + QStringLiteral(" SS_e= ") + Truth(size_off) + QStringLiteral(" NS_e= ") +
                 Truth(count_off) + u' ' + QString::number(file.Header_RGB_Sample_size()) + u'/' +
                 QString::number(file.Actual_RGB_Sample_size()) + u' ' +
                 QString::number(file.Num_Header_RGB_frames()) + u'/' +
                 QString::number(file.Num_Calculated_RGB_frames());
  if (size_off || count_off) line += QStringLiteral("***");
  file.Close_File();
  return line;
}

bool Self_Test::Start_Run(const Run_Options& options) {
  return Begin(options, false);
}

bool Self_Test::Play_Forever(const Run_Options& options) {
  return Begin(options, true);
}

bool Self_Test::Begin(const Run_Options& options, bool without_end) {
  if (Running()) return false;
  // Cleared before the checks, so a Play_Forever restart that fails a check (the folder vanished)
  // ends the endless runs.
  m_Forever = false;
  const QDir folder(options.folder);
  // An empty or relative path counts as no folder chosen.
  if (!QFileInfo(options.folder).isAbsolute()) {
    MsgBox(QStringLiteral("No test folder is chosen.\r\nClick the folder to choose one."),
           vbExclamation);
    return false;
  }
  if (!folder.exists()) {
    MsgBox(QStringLiteral("The test folder \"%1\" does not exist.\r\nClick the folder to choose "
                          "one.")
               .arg(options.folder),
           vbExclamation);
    return false;
  }
  bool whole = false;
  // Empty text fails toInt, so the field cannot be left blank. A negative number is accepted and
  // makes every file play.
  const int32_t skip = options.skip_text.trimmed().toInt(&whole);
  if (!whole) {
    MsgBox(
        QStringLiteral("Skip must be a whole number of files, not \"%1\".").arg(options.skip_text),
        vbExclamation);
    return false;
  }
  m_Options = options;
  m_Forever = without_end;
  m_Skip = skip;
  m_Abort = false;
  // Only files, sorted by name. The list is fixed for the run, so files added later wait for the
  // next Begin.
  m_Files = folder.entryInfoList(QDir::Files, QDir::Name);
  m_Played_Run = 0;
  m_QD3_Files = 0;
  emit Abort_Shown(false);
  for (const QFileInfo& f : m_Files)
    if (Is_Recording(f)) ++m_QD3_Files;
  emit Counters_Changed();
  emit Log_Cleared();
  m_Index = 0;
  m_Pass_Processed = 0;
  m_Pass_Refused = 0;
  // The first file is taken from the event loop, so Begin returns before any play is asked for.
  After(0, State::Next_File);
  return true;
}

void Self_Test::After(int ms, State next) {
  m_State = next;
  m_Timer.start(ms);
}

void Self_Test::Next_File() {
  // Files that are passed over cost nothing: the pass goes straight on to
  // the next one it processes, or to its end.
  while (m_Index < m_Files.size()) {
    if (m_Abort) {
      // Abort ends "Play forever" too: otherwise nothing but the end of the
      // program could stop it.
      m_Forever = false;
      End_Run();
      MsgBox(QStringLiteral("Loop aborted"));
      return;
    }
    const QFileInfo& file = m_Files.at(m_Index);
    // The size must exceed 1048576 bytes, so a file of exactly 1 MiB is passed over. Passed-over
    // files are not counted as processed.
    if (!Is_Recording(file) || file.size() <= kSmallestPlayed) {
      ++m_Index;
      continue;
    }
    if (m_Options.report) {
      const QString line = Report_Line(file.absoluteFilePath());
      emit Log_Line(
          line.isEmpty() ? file.absoluteFilePath() + QStringLiteral(" could not be opened") : line);
      File_Done();
    } else if (m_Played_Run >= m_Skip) {
      m_State = State::Playing;
      emit Play_Wanted(file.absoluteFilePath());
    } else {
      File_Done();
    }
    return;
  }
  // The pass is over.
  if (m_Pass_Processed == 0 && (m_Options.loop || m_Forever)) {
    // Another pass would find nothing either.
    m_Forever = false;
    End_Run();
    MsgBox(m_Pass_Refused > 0
               ? QStringLiteral("No recording in %1 could be played").arg(m_Options.folder)
               : QStringLiteral("No QD3 recording longer than 1 MB to play in %1")
                     .arg(m_Options.folder),
           vbExclamation);
    return;
  }
  if (m_Options.loop) {
    m_Index = 0;
    m_Pass_Processed = 0;
    m_Pass_Refused = 0;
    After(0, State::Next_File);
    return;
  }
  End_Run();
  // Each endless run calls Begin again, so the folder is listed anew and skip applies again, while
  // m_Played_Total keeps growing.
  if (m_Forever && !m_Abort) Begin(m_Options, true);
}

void Self_Test::Play_Ended(const QString& opened) {
  // A late answer (after Stop, or after the run moved on) is ignored.
  if (m_State != State::Playing) return;
  emit Log_Line(Non_dependant::Time_Text() + QStringLiteral(" Played: ") + opened);
  After(m_Second_Ms, State::After_Play);
}

void Self_Test::Play_Refused(const QString& path, const QString& why, bool ends_run) {
  if (m_State != State::Playing) return;
  emit Log_Line(Non_dependant::Time_Text() + QStringLiteral(" Not played: ") + path +
                QStringLiteral(" (") + why + u')');
  if (ends_run) {
    m_Forever = false;
    End_Run();
    MsgBox(QStringLiteral("The self-test stopped: ") + why + u'.', vbExclamation);
    return;
  }
  // A refused file does not advance m_Played_Run, so it does not use up a skip.
  ++m_Pass_Refused;
  ++m_Index;
  After(0, State::Next_File);
}

void Self_Test::File_Done() {
  ++m_Played_Run;
  ++m_Played_Total;
  ++m_Pass_Processed;
  emit Counters_Changed();
  ++m_Index;
  After(0, State::Next_File);
}

// Leaves the capture test running; only Stop ends both.
void Self_Test::End_Run() {
  m_Timer.stop();
  m_State = State::Idle;
  emit Run_Ended();
}

// Only sets the flag. It is noticed at the next file, so while a file is Playing the run still
// waits for the replay window's answer.
void Self_Test::Abort() {
  m_Abort = true;
  emit Abort_Shown(true);
}

void Self_Test::Stop() {
  m_Forever = false;
  m_Capture_Timer.stop();
  // A Capture_Step timeout already queued sees -1 and returns.
  m_Capture_Step = -1;
  if (Running()) End_Run();
}

bool Self_Test::Start_Capture_Test() {
  if (Capture_Test_Running()) return false;
  m_Capture_Step = 0;
  m_Capture_Timer.start(kCaptureWaits[0] * m_Second_Ms);
  return true;
}

void Self_Test::Capture_Step() {
  if (m_Capture_Step < 0) return;
  const int step = m_Capture_Step;
  const bool last = step + 1 >= static_cast<int>(kCaptureWaits.size());
  // The step is advanced before the emit. On the last step the test already reads as not running,
  // so a handler may start a new one.
  m_Capture_Step = last ? -1 : step + 1;
  // The next wait runs from this step on; a step that shows a message
  // (no camera rate yet, no capture folder ...) holds it back until answered.
  emit Capture_Step_Wanted(static_cast<Capture_Test_Step>(step));
  // The check catches a Stop made from inside the step's handler, so the timer is not started
  // again.
  if (!last && m_Capture_Step >= 0)
    m_Capture_Timer.start(kCaptureWaits[static_cast<size_t>(step + 1)] * m_Second_Ms);
}

}  // namespace kv
