#pragma once
// What the marathon windows ask of the replay side: the recording on
// screen, the frame shown, and showing a frame of a recording. The program
// answers from the replay station and its window; tests with a fake.
#include <QString>
#include <cstdint>

namespace kvmar {

class Marathon_Replay {
 public:
  virtual ~Marathon_Replay() = default;
  // The recording open for replay (full path), "" when none.
  virtual QString File_Name() = 0;
  // The frame shown, as the replay window's frame label writes it ("0123").
  virtual QString Frame_Label() = 0;
  // The computer that recorded it and its event name (from its header).
  virtual QString Capture_Host() = 0;
  virtual QString Event_Name() = 0;
  // The replay slider takes the keyboard (when the replay window is shown).
  virtual void Focus_Slider() = 0;
  // The frame at the slider is shown again (with its time).
  virtual void Show_Again() = 0;
  // The recording is opened when another is open, and the frame shown;
  // false (the replay as it was) when the recording could not be opened.
  virtual bool Show_Frame(const QString& file, int32_t frame) = 0;
};

// The heat the operator chose in the registration window, as the set-time
// window times against it.
struct Chosen_Heat {
  int number = 0;  // 1..60; 0 for none
  QString id;
  QString name;
  QString start;  // "hh:mm:ss" or as typed
};

}  // namespace kvmar
