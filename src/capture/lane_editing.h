#pragma once
// Placing the lane markers, the goal-line ends and the top delimiter over the
// live picture, the lane count and the first lane's number. Works on the live
// preview's view state in memory (what the capture station copies into each
// new heat file); points are picture pixels. The live preview window hands
// its pointer events here and redraws afterwards.
#include <cstdint>

class View_State;
class cls_VideoFile_handler;

class Lane_Editor {
 public:
  // The lane count the spinner offers. More than 15 would number a marker
  // 16 under "Lane 1", beyond the heat file's sixteen lane records.
  static constexpr int16_t kMinLanes = 2;
  static constexpr int16_t kMaxLanes = 15;

  explicit Lane_Editor(View_State& view) : m_View(view) {}

  // The picture the markers are placed on, in picture pixels; markers and
  // goal-line ends stay strictly inside it.
  void Picture_Size(int32_t width, int32_t height) {
    m_Width = width;
    m_Height = height;
  }

  // The replay file whose lane lock keeps markers in place (may be null).
  void Replay_File(cls_VideoFile_handler* file) { m_Replay_File = file; }

  // Lanes or goal line moved since the last save (or discard).
  bool Moved() const { return m_Moved; }
  void Moved(bool moved) { m_Moved = moved; }

  // button: 1 left, 2 right. With F1 held and the top delimiter armed the
  // click sets the top delimiter and picks nothing.
  void Mouse_Down(int button, float px, float py, bool top_delimiter_armed);
  // Button 0 (none held) does nothing.
  void Mouse_Move(int button, float px, float py);
  void Mouse_Up();

  // Every marker to its spot of the default layout on the picture.
  void Reset_Lane_Positions();
  // An upright line across the middle of the picture, 10 % to 90 % of its
  // height (picture size, whatever the display scale).
  void Reset_Goal_Line();
  // Kept within kMinLanes..kMaxLanes, stored at once.
  void Set_Num_Lanes(int16_t count);
  // Stores the choice and numbers the markers from 0 or 1 as read back.
  void Set_First_Lane(bool zero);

  // Markers the live preview draws (and so lets the pointer pick).
  int Drawn_Markers() const;

 private:
  bool Lanes_Locked() const;
  bool Inside_Picture(int32_t x, int32_t y) const;

  View_State& m_View;
  cls_VideoFile_handler* m_Replay_File = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  bool m_Moved = false;
};
