/*
 * Runs the unattended capture loop as a state machine on one single-shot timer. Each Run_Step
 * performs the current step on the capture station, logs it and arms the timer for the next step.
 * Start enters at Next_File, which picks the heat ID. New_File and Start follow, then Next_Segment
 * and Segment_End alternate, and Finish leads back to Next_File until the planned file count is
 * passed. Stop only disarms the timer and goes idle, so the pending step never runs.
 */
#include "capturewindow/auto_capture_loop.h"

#include <QStringList>

#include "capturewindow/capture_station.h"
#include "core/event_log.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"

namespace kv {

namespace {

// One text serves the log line, the caption and the closing message box.
const QString kFinished = QStringLiteral("Auto Capture loop finished");

}  // namespace

Auto_Capture_Loop::Auto_Capture_Loop(Capture_Station& station, QObject* parent, int second_ms)
    : QObject(parent), m_Station(station), m_Second_Ms(second_ms) {
  m_Random = [](int low, int high) {
    return static_cast<int>(
        Non_dependant::Random_Between(static_cast<int16_t>(low), static_cast<int16_t>(high)));
  };
  m_Timer.setSingleShot(true);
  connect(&m_Timer, &QTimer::timeout, this, &Auto_Capture_Loop::Run_Step);
}

std::optional<Auto_Capture_Loop::Plan> Auto_Capture_Loop::Parse_Answer(const QString& answer) {
  const QStringList items = answer.split(u',');
  // A cancelled box's empty answer splits into one item and "3,5,1" into three; both are refused.
  if (items.size() != 2) return std::nullopt;
  bool files_ok = false;
  bool segments_ok = false;
  Plan plan;
  plan.files = items[0].trimmed().toInt(&files_ok);
  plan.segments = items[1].trimmed().toInt(&segments_ok);
  if (!files_ok || !segments_ok || plan.files < 0 || plan.segments < 0 || plan.files > 32767 ||
      plan.segments > 32767)
    return std::nullopt;
  return plan;
}

bool Auto_Capture_Loop::Start(const Plan& plan) {
  if (Running()) return false;
  m_Plan = plan;
  const QString message =
      Non_dependant::Time_Text() + QStringLiteral("***Starting Auto Capture Loop. Files = ") +
      QString::number(plan.files) + QStringLiteral(" segments = ") + QString::number(plan.segments);
  Module_eventlog::Log_Event(message);
  emit Started(message);
  // m_File starts at 0 because Next_File increments it first, so a plan of 0 files ends at once
  // with the closing message box.
  m_File = 0;
  m_Step = Step::Next_File;
  Run_Step();
  return true;
}

void Auto_Capture_Loop::Stop() {
  m_Timer.stop();
  m_Step = Step::Idle;
}

void Auto_Capture_Loop::Append(const QString& text) {
  Module_eventlog::Log_Event(text);
  emit Message(Non_dependant::Time_Text() + u' ' + text);
}

void Auto_Capture_Loop::Wait(int seconds, Step next) {
  m_Step = next;
  // With the default 1000 ms second, a wait of 7 arms the timer for 7000 ms.
  m_Timer.start(seconds * m_Second_Ms);
}

void Auto_Capture_Loop::Start_Segment() {
  emit Caption_Wanted(QStringLiteral("Files: %1/%2 Segments: %3/%4")
                          .arg(m_File)
                          .arg(m_Plan.files)
                          .arg(m_Segment)
                          .arg(m_Plan.segments));
  const int seconds = m_Random(3, 10);
  Append(QStringLiteral(" Start capture, seconds = ") + QString::number(seconds));
  m_Station.Auto_Capture_start();
  Wait(seconds, Step::Segment_End);
}

void Auto_Capture_Loop::Run_Step() {
  // This is read before the switch, so the Start step logs the ID the panel had before Start_Heat
  // ran.
  const QString heat_id = m_Station.Panel(0).heat_id;
  switch (m_Step) {
    case Step::Idle:
      return;
    case Step::New_File:
      m_Station.New_File(0);
      Append(Non_dependant::Time_Text() + QStringLiteral(" Created Heat ") +
             m_Station.Panel(0).heat_id);
      Wait(1, Step::Start);
      return;
    case Step::Start:
      m_Station.Start_Heat(0);
      Append(QStringLiteral(" Started Heat ") + heat_id);
      m_Segment = 0;
      Wait(1, Step::Next_Segment);
      return;
    case Step::Next_Segment:
      // The counter is pre-incremented: with 2 segments, segments 1 and 2 run and the third pass
      // goes to Finish; with 0 segments the heat is finished without any segment.
      if (++m_Segment <= m_Plan.segments) {
        Start_Segment();
        return;
      }
      m_Step = Step::Finish;
      // Finish runs at once instead of waiting on the timer.
      Run_Step();
      return;
    case Step::Segment_End: {
      m_Station.Auto_Capture_end();
      Append(QStringLiteral(" After Handle_Capture_End ") + m_Station.Panel(0).size_text);
      const int seconds = m_Random(3, 10);
      Append(QStringLiteral(" Wait, seconds = ") + QString::number(seconds));
      Wait(seconds, Step::Next_Segment);
      return;
    }
    case Step::Finish:
      m_Station.Auto_finish();
      Wait(1, Step::Next_File);
      return;
    case Step::Next_File:
      if (++m_File <= m_Plan.files) {
        QString id =
            Non_dependant::Now_Text() + QStringLiteral("Autoloop") + QString::number(m_File);
        m_Station.Set_Heat_ID(0, Non_dependant::File_Safe_Text(id));
        Wait(1, Step::New_File);
        return;
      }
      // The loop goes idle before the box, so Running is false while the operator answers it;
      // Finished is emitted only once the box is closed.
      m_Step = Step::Idle;
      Append(QStringLiteral("++++") + kFinished);
      emit Caption_Wanted(kFinished);
      Non_dependant::Beep();
      MsgBox(kFinished);
      emit Finished();
      return;
  }
}

}  // namespace kv
