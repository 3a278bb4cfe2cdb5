#pragma once
// What is shown over a picture: the lane markers, the goal lines, the top
// delimiter, the display options and the hit-test results of the pointer
// handlers. Each window that shows pictures has one, held by its owner: the
// replay station's for the file shown, the live preview's for the camera
// (loaded from and saved to the settings, and copied into each new heat).
// The overlay drawing and printing take it by reference. Members are named
// like the program-wide values they hold, without a "g_" prefix.
#include <QObject>
#include <cstdint>
#include <vector>

#include "imaging/cls_lane.h"

// The lane markers on show, positions counted from 1.
class Lane_Collection {
 public:
  int Count() const { return int(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Raises 9 (subscript out of range) outside 1..Count().
  Cls_lane& Item(int position);
  const Cls_lane& Item(int position) const;
  void Add(const Cls_lane& lane) { items_.push_back(lane); }
  void Remove(int position);
  void Clear() { items_.clear(); }
  std::vector<Cls_lane>::iterator begin() { return items_.begin(); }
  std::vector<Cls_lane>::iterator end() { return items_.end(); }
  std::vector<Cls_lane>::const_iterator begin() const { return items_.begin(); }
  std::vector<Cls_lane>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<Cls_lane> items_;
};

struct Goal_Line_Coords {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  bool operator==(const Goal_Line_Coords&) const = default;
};

struct Top_Delimiter_Values {
  int16_t first = 0;   // stored, not used
  int16_t second = 0;  // top row of automatic detection
};

// The preview goal line a station starts with until the settings give one.
inline constexpr Goal_Line_Coords kDefault_Preview_Goal_Line{100, 100, 505, 100};

// Overlay pixels of exactly this colour are transparent: RGB 128, 128, 128.
inline constexpr int32_t kOverlay_Key_Color = 128 + 256 * 128 + 65536 * 128;

class View_State : public QObject {
  Q_OBJECT
 public:
  explicit View_State(QObject* parent = nullptr) : QObject(parent) {}

  // Tells whoever shows this state that it changed.
  void Announce_Change() { emit Changed(); }

  Lane_Collection Lane_Objects;
  // Lanes in use for the live preview and new heats ([Canoe] Lane_num); 0
  // until the settings or the live preview give a count.
  int16_t Lane_Num = 0;
  // How many markers are drawn, counted from the first of Lane_Objects;
  // callers keep it within the collection.
  int16_t Lane_Count = 0;
  // The goal line from the settings, edited in the live preview.
  Goal_Line_Coords Preview_Goal_Line;
  // The goal line of the open video file (the replay station sets it).
  Goal_Line_Coords File_Goal_Line;
  Top_Delimiter_Values Top_Delimiter;

  // Display options the replay window keeps (check boxes, file header flags).
  bool Show_Goal_Line = true;
  bool Invert_Goal_Line = false;
  bool Show_Lanes = true;

  // Live-preview options.
  bool Preview_Show_Lanes = true;
  bool Preview_Flip_Lanes = false;
  bool Preview_Show_Goal_Line = true;
  bool Preview_Rotate = true;
  bool Preview_Lane_Zero = false;
  // True while the options load: the preview's check boxes then neither react
  // nor save.
  bool Options_Loading = false;

  // Results of the hit tests.
  int16_t Selected_Lane = -1;
  int16_t Selected_Lane_Index = 0;
  int16_t Selected_Goal_Handle = 0;
  // A pick on the picture, from mouse-down to mouse-up: the lane marker
  // being dragged (-1 none), the down point in picture pixels, and where the
  // picked marker and the goal line were then.
  int16_t Dragged_Lane = -1;
  int32_t Down_X = 0;
  int32_t Down_Y = 0;
  float Lane_X_At_Down = 0;
  float Lane_Y_At_Down = 0;
  Goal_Line_Coords Goal_Line_At_Down;

 signals:
  void Changed();
};
