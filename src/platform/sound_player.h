#pragma once
// Plays a complete WAV file held in memory. Silent when the sound cannot be
// played (no audio device, a broken image); never a beep of its own.
#include <QByteArray>
#include <functional>
#include <memory>

namespace kv {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // wait: return when the sound has ended, false when it could not be
  // played. Otherwise return at once, false only for an image that is no
  // sound (an audio device that cannot play it stays silent).
  virtual bool Play(const QByteArray& wav, bool wait) = 0;
};

// What plays one sound: the arguments and the answer of SoundPlayer::Play.
using Sound_Backend = std::function<bool(const QByteArray& wav, bool wait)>;
// A player whose sounds go to `backend` on a thread of the player's own, one
// after the other: a sound not waited for never holds up its caller, and a
// newer one cuts the one that has not begun yet.
std::unique_ptr<SoundPlayer> Make_Threaded_Sounds(Sound_Backend backend);

SoundPlayer& Sounds();
void SetSounds(SoundPlayer* player);  // nullptr restores the GStreamer player

}  // namespace kv
