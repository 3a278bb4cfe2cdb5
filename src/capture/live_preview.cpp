/*
 * Keeps the preview check marks and drives the preview window. Load creates the window on demand,
 * and Show_Preview and Hide_Video_preview show or hide it. The window's Unloaded signal clears
 * "Video preview", and Paint_Preview hands every second frame's newest picture to the window.
 */
#include "capture/live_preview.h"

#include <QAction>

#include "capture/cls_capture_hdmi.h"
#include "capture/frm_fullscreen.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/trace.h"
#include "platform/dialog_provider.h"

namespace {
// The form name that the error trap's location text carries.
const QString kForm = QStringLiteral("Form_capture_multi_file");
}

Live_Preview::Live_Preview(QObject* parent) : QObject(parent) {
  // What the preview and new heats show until the settings hold a goal line.
  m_View.Preview_Goal_Line = kDefault_Preview_Goal_Line;
}

Live_Preview::~Live_Preview() {
  if (m_Window) {
    // Disconnecting first keeps the window's Unloaded signal from reaching this object while it is
    // being destroyed.
    disconnect(m_Window, nullptr, this, nullptr);
    m_Window->close();
  }
}

void Live_Preview::Replay_File(cls_VideoFile_handler* file) {
  m_Replay_File = file;
  if (m_Window) m_Window->Replay_File(file);
}

Frm_fullscreen& Live_Preview::Load() {
  if (!m_Window) {
    // The window has no parent; m_Window is a QPointer and becomes null once the window deletes
    // itself.
    m_Window = new Frm_fullscreen(m_View);
    m_Window->Replay_File(m_Replay_File);
    connect(m_Window, &Frm_fullscreen::Unloaded, this, &Live_Preview::Window_Unloaded);
  }
  return *m_Window;
}

void Live_Preview::Window_Unloaded() {
  // While the program is ending, the check mark is left as it is.
  if (!g_Program.Program_Ending) Set_Preview_Checked(false);
}

void Live_Preview::Set_Preview_Checked(bool checked) {
  // The signal is emitted only on a real change.
  if (m_Preview_Checked == checked) return;
  m_Preview_Checked = checked;
  emit Video_Preview_Changed(checked);
}

bool Live_Preview::Preview_Visible() const {
  return m_Window && m_Window->isVisible();
}

void Live_Preview::Toggle_Video_Preview() {
  kv::Trap(kv::OfForm(QStringLiteral("item_preview_Click"), kForm), [this] {
    mTrace::Trace_Items({QStringLiteral("item_preview_Click")});
    Set_Preview_Checked(!m_Preview_Checked);
    if (m_Preview_Checked)
      Show_Preview();
    else if (m_Window)
      m_Window->hide();
  });
}

void Live_Preview::Show_Preview() {
  kv::Trap(kv::OfForm(QStringLiteral("do_Preview"), kForm), [this] {
    if (!m_Preview_Checked) {
      // Source 0 keeps the goal-line handles from being dragged while the preview is hidden.
      g_Current_File.Goal_Line_Source = 0;
      if (m_Window) m_Window->hide();
      return;
    }
    Frm_fullscreen& window = Load();
    window.show();
    // The window is sized after it is shown, then moved to the top of the screen.
    window.Set_Preview_Size();
    window.move(window.x(), 0);
    window.item_full_preview->setChecked(true);
    // Source 1 lets the lane editor move the goal-line handles.
    g_Current_File.Goal_Line_Source = 1;
  });
}

void Live_Preview::Toggle_Allow_Preview() {
  kv::Trap(kv::OfSub(QStringLiteral("item_allow_preview_Click"), kForm), [this] {
    m_Allow_Checked = !m_Allow_Checked;
    emit Allow_Preview_Changed(m_Allow_Checked);
    if (m_Allow_Checked)
      kv::MsgBox(
          QStringLiteral("Please be aware that video preview is CPU intensive,\n"
                         "and when capturing can cause lost frames and possible timing "
                         "errors!"));
  });
}

void Live_Preview::Hide_Video_preview() {
  kv::Trap(kv::OfSub(QStringLiteral("Hide_Video_preview"), kForm), [this] {
    // When preview is allowed while capturing, nothing is hidden or unchecked.
    if (m_Allow_Checked) return;
    if (m_Window) m_Window->hide();
    Set_Preview_Checked(false);
  });
}

void Live_Preview::Paint_Preview(cls_Capture_HDMI& capture) {
  // Counting and the visibility check cannot fail: the frames not painted
  // pass without the error trap's location text being made.
  if (++m_Paint_Count < 2) return;
  m_Paint_Count = 0;
  if (!Preview_Visible()) return;
  kv::Trap(kv::OfForm(QStringLiteral("do_preview"), QStringLiteral("Frm_capture")), [&] {
    // The newest picture only: frames that waited for the UI thread are
    // recorded, never shown one by one.
    int32_t events = 0;
    const cDIBSection& picture = capture.Newest_Picture(&events);
    // The same event count means no new picture has come since the last paint, so nothing is
    // repainted.
    if (events == m_Painted_Events) return;
    m_Painted_Events = events;
    m_Window->Paint_Picture(picture);
  });
}
