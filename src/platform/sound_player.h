#pragma once
// Plays a complete WAV file held in memory. Silent when the sound cannot be
// played (no audio device, a broken image); never a beep of its own.
#include <QByteArray>

namespace kv {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // wait: return when the sound has ended; otherwise return at once. Returns
  // false when the sound could not be played.
  virtual bool Play(const QByteArray& wav, bool wait) = 0;
};

SoundPlayer& Sounds();
void SetSounds(SoundPlayer* player);  // nullptr restores the GStreamer player

}  // namespace kv
