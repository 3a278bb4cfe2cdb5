#pragma once
// The capture window's side of the live preview: its "Video preview"
// (Ctrl+V) and "Allow preview while capturing" check marks as plain state,
// opening and hiding the preview window, and painting every second camera
// frame into it from the frame handler. The capture window's menu items call
// the Toggle_* members and show the check marks this object reports.
//
// Painting draws into memory and asks for a repaint; it never lets window
// events run inside the frame handler, so no frame event can nest in it.
#include <QObject>
#include <QPointer>
#include <cstdint>

#include "imaging/view_state.h"

class Frm_fullscreen;
class cls_Capture_HDMI;
class cls_VideoFile_handler;

class Live_Preview : public QObject {
  Q_OBJECT
 public:
  explicit Live_Preview(QObject* parent = nullptr);
  // Closes a loaded preview window (its save question included).
  ~Live_Preview() override;

  // The replay file whose lane lock the editing honours (may be null).
  void Replay_File(cls_VideoFile_handler* file);

  // "Video preview": inverts the check mark, then opens the preview or hides it.
  void Toggle_Video_Preview();
  bool Video_Preview_Checked() const { return m_Preview_Checked; }
  // Loads the window when needed, shows it at the top of the screen sized
  // to the picture, checks its "Full preview" and draws the preview's goal
  // line. With "Video preview" unchecked it hides the window instead.
  void Show_Preview();

  // "Allow preview while capturing": inverts the check mark; checking it
  // warns once that the preview costs processor time. Starts unchecked.
  void Toggle_Allow_Preview();
  bool Allow_Preview_Checked() const { return m_Allow_Checked; }

  // New heat file and heat start: the preview is hidden and "Video preview"
  // unchecked, unless the preview is allowed while capturing.
  void Hide_Video_preview();

  // The frame handler calls this for every frame while Preview_Visible();
  // every second call shows the capture object's newest picture (the turned
  // one for a camera on its side), unless it was shown already. Call it
  // during HDMIreceived.
  void Paint_Preview(cls_Capture_HDMI& capture);
  bool Preview_Visible() const;

  // The lanes, goal line, top delimiter and options of the preview: loaded
  // from the settings, edited in the window, copied into each new heat.
  View_State& View() { return m_View; }

  // The preview window, null while it is not loaded.
  Frm_fullscreen* Window() const { return m_Window; }
  // Loads the window (hidden) when it is not loaded yet.
  Frm_fullscreen& Load();

 signals:
  void Video_Preview_Changed(bool checked);
  void Allow_Preview_Changed(bool checked);

 private:
  void Set_Preview_Checked(bool checked);
  void Window_Unloaded();

  View_State m_View;
  QPointer<Frm_fullscreen> m_Window;
  cls_VideoFile_handler* m_Replay_File = nullptr;
  bool m_Preview_Checked = false;
  bool m_Allow_Checked = false;
  int16_t m_Paint_Count = 0;
  int32_t m_Painted_Events = -1;  // the frame count of the picture shown last
};
