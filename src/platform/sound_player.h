#pragma once
// Plays a complete WAV file held in memory. Silent when the sound cannot be
// played (no audio device, a broken image); never a beep of its own.
#include <QByteArray>

namespace kv {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // wait: return when the sound has ended, false when it could not be
  // played. Otherwise return at once, false only for an image that is no
  // sound (an audio device that cannot play it stays silent).
  virtual bool Play(const QByteArray& wav, bool wait) = 0;
};

SoundPlayer& Sounds();
void SetSounds(SoundPlayer* player);  // nullptr restores the GStreamer player

}  // namespace kv
