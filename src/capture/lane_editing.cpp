/*
 * Routes pointer presses, drags and releases on the live preview into the shared view state.
 * Mouse_Down records the press point and picks a lane or a goal-line handle, Mouse_Move offsets
 * the picked item from that press point, and Mouse_Up clears the pick. Resets, lane count and
 * first-lane number write into the same state and announce the change.
 */
#include "capture/lane_editing.h"

#include <QApplication>
#include <algorithm>

#include "core/globals.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "videofile/video_file_handler.h"

// Strictly inside the picture, after rounding.
bool Lane_Editor::Inside_Picture(int32_t x, int32_t y) const {
  // Both edges are excluded, so x = 0 and x = m_Width are refused.
  return 0 < x && x < m_Width && 0 < y && y < m_Height;
}

int Lane_Editor::Drawn_Markers() const {
  // Marathon mode, or lanes hidden by either flag, leaves no marker drawn and so none to pick.
  if (kv::Station().Marathon_Mode || !m_View.Show_Lanes || !m_View.Preview_Show_Lanes) return 0;
  // This is never more than the lane objects that exist, even when the lane count is higher.
  return std::min<int>(m_View.Lane_Num, m_View.Lane_Objects.Count());
}

bool Lane_Editor::Lanes_Locked() const {
  // A replay file that is not open never locks the lanes.
  return m_Replay_File && m_Replay_File->File_open() && m_Replay_File->Lanes_locked();
}

void Lane_Editor::Mouse_Down(int button, float px, float py, bool top_delimiter_armed) {
  const bool locked = Lanes_Locked();
  // The press point is kept rounded; every drag offset is measured from it.
  m_View.Down_X = vb::CLng(double(px));
  m_View.Down_Y = vb::CLng(double(py));
  // F1 with the delimiter armed sets the delimiter and returns before any lane or goal line is
  // picked.
  if (top_delimiter_armed && Non_dependant::F1_Down()) {
    Module_Kavelund::Save_Top_Delimiter(m_View, px, py);
    QApplication::beep();
    return;
  }
  if (!kv::Station().Marathon_Mode) {
    Module_Kavelund::Check_within_lanes(m_View, px, py, Drawn_Markers());
    // A left press on a lane ends here even when the lanes are locked, so that click never reaches
    // the goal-line handles.
    if (button == 1 && m_View.Selected_Lane >= 0) {
      if (!locked) {
        const Cls_lane& lane = m_View.Lane_Objects.Item(m_View.Selected_Lane_Index);
        m_View.Lane_X_At_Down = float(lane.X());
        m_View.Lane_Y_At_Down = float(lane.Y());
        m_View.Dragged_Lane = m_View.Selected_Lane;
      }
      return;
    }
  }
  // A snapshot of the goal line, so the handles move by the pointer's offset from the press.
  m_View.Goal_Line_At_Down = m_View.Preview_Goal_Line;
  if (m_View.Preview_Show_Goal_Line) Module_Kavelund::Check_Within_Selection_Boxes(m_View, px, py);
}

void Lane_Editor::Mouse_Move(int button, float px, float py) {
  if (button == 0) return;
  if (m_View.Dragged_Lane >= 0 && m_View.Selected_Lane >= 0) {
    // The marker keeps its offset from the pointer.
    const int32_t nx = vb::CLng(double(m_View.Lane_X_At_Down) - (m_View.Down_X - double(px)));
    const int32_t ny = vb::CLng(double(m_View.Lane_Y_At_Down) - (m_View.Down_Y - double(py)));
    // A position outside the picture is refused, but the drag still counts as a move.
    if (Inside_Picture(nx, ny) && m_View.Show_Lanes) {
      Cls_lane& lane = m_View.Lane_Objects.Item(m_View.Selected_Lane_Index);
      lane.Lane_pos_X(nx);
      lane.Lane_pos_Y(ny);
    }
    m_Moved = true;
    m_View.Announce_Change();
    return;
  }
  if (m_View.Selected_Goal_Handle == 0 && m_View.Selected_Lane < 0) return;
  // Handles move only while the goal line is taken from the preview (source 1, set when the
  // preview is shown) and drawn.
  if (g_Current_File.Goal_Line_Source != 1 || !m_View.Preview_Show_Goal_Line) return;
  const Goal_Line_Coords& at_down = m_View.Goal_Line_At_Down;
  auto follow = [&](int32_t x0, int32_t y0, int32_t& x, int32_t& y) {
    const int32_t nx = vb::CLng(x0 - (m_View.Down_X - double(px)));
    const int32_t ny = vb::CLng(y0 - (m_View.Down_Y - double(py)));
    if (!Inside_Picture(nx, ny)) return;
    x = nx;
    y = ny;
  };
  if (m_View.Selected_Goal_Handle == 1)
    follow(at_down.x1, at_down.y1, m_View.Preview_Goal_Line.x1, m_View.Preview_Goal_Line.y1);
  else if (m_View.Selected_Goal_Handle == 2)
    follow(at_down.x2, at_down.y2, m_View.Preview_Goal_Line.x2, m_View.Preview_Goal_Line.y2);
  m_Moved = true;
  m_View.Announce_Change();
}

void Lane_Editor::Mouse_Up() {
  m_View.Dragged_Lane = -1;
  // The lane index goes back to 0 and the lane and handle to "none", so the next move picks
  // nothing.
  m_View.Selected_Lane_Index = 0;
  m_View.Selected_Goal_Handle = 0;
  m_View.Selected_Lane = -1;
}

void Lane_Editor::Reset_Lane_Positions() {
  // Lane objects are numbered from 1, while the default layout takes a 0-based index.
  for (int i = 1; i <= m_View.Lane_Objects.Count(); ++i) {
    const Module_Kavelund::Point_Position at =
        Module_Kavelund::Default_Lane_Position(i - 1, m_Width, m_Height);
    Cls_lane& lane = m_View.Lane_Objects.Item(i);
    lane.Lane_pos_X(at.x);
    lane.Lane_pos_Y(at.y);
  }
  m_Moved = true;
  m_View.Announce_Change();
}

void Lane_Editor::Reset_Goal_Line() {
  // A 640 x 480 picture gives a line from (320, 48) to (320, 432).
  const int32_t x = vb::CLng(m_Width / 2.0);
  m_View.Preview_Goal_Line = {x, vb::CLng(m_Height * 0.1), x, vb::CLng(m_Height * 0.9)};
  m_Moved = true;
  m_View.Announce_Change();
}

void Lane_Editor::Set_Num_Lanes(int16_t count) {
  // For example, 1 becomes 2 and 20 becomes 15.
  m_View.Lane_Num = std::clamp(count, kMinLanes, kMaxLanes);
  Module_Kavelund::Save_Lane_Num(m_View.Lane_Num);
  m_View.Announce_Change();
}

void Lane_Editor::Set_First_Lane(bool zero) {
  // The stored value is what Save_Lane_Zero returns, and the numbering below follows it.
  m_View.Preview_Lane_Zero = Module_Kavelund::Save_Lane_Zero(zero);
  for (int i = 1; i <= m_View.Lane_Objects.Count(); ++i)
    m_View.Lane_Objects.Item(i).Lane_number(int16_t(m_View.Preview_Lane_Zero ? i - 1 : i));
  m_View.Announce_Change();
}
