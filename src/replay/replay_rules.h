#pragma once
// The replay window's rules that need no window: picture scale, size and
// file labels, stepping mode and slider range, the stretch menu, the stored
// form position, the command-line file and the version text.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

#include "videofile/frame_timebase.h"

namespace Replay_Rules {

// Shown pixels per video pixel for this inner height: below 1 when the
// video is higher than the window, never above 1.
double Picture_Scale_For(int32_t inner_height, int32_t video_height);
// The scale as the picture prints it: whole percent and "%", e.g. "75%".
QString Scale_Text(double scale);
// "W*H", with "R" appended for a turned file.
QString Frame_Size_Text(int32_t width, int32_t height, bool rotated);
// "segments/size MB": size in MB to one decimal (half to even), in the
// locale's decimal separator.
QString File_Size_Text(int16_t segments, int64_t size_bytes);

struct Slider_Range {
  bool changed = false;  // false: keep the maximum and label as they are
  int32_t maximum = 0;
  QString label;
};
// The slider's range after an open: the fields of the frames in use when
// the time base steps by field (a long interlaced heat passes 32767), else
// the header's frame count.
Slider_Range Slider_Range_For(const Frame_Timebase& timebase, int32_t frames_in_use,
                              int32_t header_frames, int32_t slider_minimum);

// The number after "/" in an X-Stretch caption ("1/1.5" gives 1.5), at most 2.
float X_Stretch_From_Caption(const QString& caption);

struct Form_Place {
  int32_t top = 0;
  int32_t left = 0;
  int32_t height = 0;
};
// [settings] lastformpos "top,left,height" in twips; nothing for "N/A".
// Raises 9 for fewer than three values and 13 for a value that is not a number.
std::optional<Form_Place> Parse_Form_Place(const QString& text);

// The text "top,left,height" that "Use this size/position" stores.
QString Form_Place_Text(const Form_Place& place);

// The monitor holding a window: the one its rectangle overlaps most; -1
// when it overlaps none.
int Monitor_Holding(const QRect& window, const QList<QRect>& monitors);

// The sizes "Sizes" shows, in pixels.
struct Window_Sizes {
  QSize picture_inner;
  QSize picture_outer;
  QSize window_inner;
  int window_outer_height = 0;
  int screen_height = 0;
};
// Its seven lines, CR LF between them.
QString Sizes_Text(const Window_Sizes& sizes);

// The file a command line names: surrounding double quotes dropped, blanks
// around trimmed; a path without quotes is kept whole.
QString Command_Line_File(const QString& command_line);

// The number a key gives the lane keys: "0" to "9" of the main keyboard
// and the keypad give 0 to 9, F10 to F12 give 10 to 12 (virtual-key
// numbers); every other key gives -1.
int16_t Key_Number(int vk);

// "6.1.59.EXE cd: 2020-08-18 15:38".
QString Version_Text(const QString& version, const QString& build_date);

}  // namespace Replay_Rules
