#pragma once
// Frame pictures decoded ahead of the display, and the spare pictures the
// reader decodes into. While the official steps through a heat, a thread of
// its own decodes the frames the display will want next into a few pictures
// of the frame size; the reader then takes such a picture in place of
// decoding, exchanging its pixels with the frame picture's (no copy). A
// picture is taken only when the JPEG it was decoded from is byte for byte
// the one the reader holds, so what the reader shows never depends on the
// thread. The thread has its own file handle and its own codec and reaches
// nothing of the reader. Every member is called from the reader's thread.
#include <QString>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "videofile/binary_file.h"

class cDIBSection;
class mIntelJPEGLibrary;

namespace kvvf {

class Decode_Ahead {
 public:
  struct Heat {
    QString path;
    int64_t first_record = 0;  // 0-based file offset of record 1
    int32_t record_size = 0;
    int32_t frames = 0;
    int32_t width = 0;  // of the frame pictures
    int32_t height = 0;
    bool operator==(const Heat&) const = default;
  };

  // With `thread` false frames are never decoded ahead; the spare pictures
  // still serve the reader's own decodes.
  explicit Decode_Ahead(bool thread);
  ~Decode_Ahead();
  Decode_Ahead(const Decode_Ahead&) = delete;
  Decode_Ahead& operator=(const Decode_Ahead&) = delete;

  // Whether this machine lets the program run on more than one core.
  static bool Second_Core();
  // Whether frames are decoded ahead at all.
  bool Decodes_Ahead() const { return thread_wanted_; }

  // Pictures of the heat's frame size from now on; everything decoded for
  // another heat (or size) is forgotten. The reader keeps no pixels of a
  // slot when the size changes.
  void Use(const Heat& heat);
  // The frames the display will likely want next, nearest first; replaces
  // the earlier wish. Frames outside the heat are passed over.
  void Want(const std::vector<int32_t>& frames);
  // Pixels the reader still makes pictures from: no decode goes into them.
  void Keep(const std::array<const uint8_t*, 2>& bits);

  // When `frame` was decoded ahead from exactly these JPEG bytes, its pixels
  // change places with `picture`'s and the answer is true. While the thread
  // is decoding it, this thread decodes another wanted frame meanwhile (so
  // neither idles while frames are wanted), or waits as long as waiting is
  // quicker than decoding here; false when it is not.
  bool Take(int32_t frame, const uint8_t* jpeg, int32_t size, cDIBSection& picture);
  // Decodes the JPEG (of `frame`, 0 for none) into a spare picture and
  // exchanges its pixels with `picture`'s, whose old pixels are left
  // untouched; meanwhile the thread does not decode that frame too. False,
  // with `picture` unchanged, when the JPEG is not of the picture's size, no
  // spare is free or the decode fails (nothing is told: the caller then
  // decodes the frame itself, which tells).
  bool Decode_Into_Spare(int32_t frame, const uint8_t* jpeg, int32_t size, cDIBSection& picture);

  // The reader decodes the frame itself: it is no longer wanted.
  void Decoding_Here(int32_t frame);
  // Decodes done ahead and taken by the reader.
  int32_t Taken() const;
  // Where the reader's time went while frames were decoded ahead.
  struct Counts {
    int32_t by_thread = 0;  // decodes the thread did
    int32_t helped = 0;     // wanted frames the reader decoded while waiting
    int32_t gave_up = 0;    // waits given up: the reader decoded itself
    double waited_ms = 0;   // the reader's time waiting for the thread
  };
  Counts Tally() const;
  // Waits until every wanted frame is decoded (or nothing more can start).
  void Settle();

 private:
  enum class State { kFree, kWork, kReady, kFailed };
  struct Slot {
    std::unique_ptr<cDIBSection> picture;
    State state = State::kFree;
    int32_t frame = 0;
    std::vector<uint8_t> jpeg;  // the bytes the picture was decoded from
    int32_t jpeg_size = 0;
    std::chrono::steady_clock::time_point started;
  };

  void Run();
  // A wanted frame without a picture and a free slot for it; nullptr when
  // there is nothing to do. Under the lock; Next_Job marks the slot at work.
  Slot* Find_Job(int32_t& frame);
  Slot* Next_Job(int32_t& frame);
  // Reads and decodes `frame` into the slot; the lock is not held.
  bool Decode(Slot& slot, int32_t frame, mIntelJPEGLibrary& codec, std::vector<uint8_t>& record);
  // Decodes a job on this thread; the lock is held on entry and on return.
  void Run_Job(std::unique_lock<std::mutex>& lock, Slot& slot, int32_t frame, bool here);
  bool Is_Kept(const Slot& slot) const;
  bool Is_Wanted(int32_t frame) const;
  // The reader holds the frame now: no longer wanted. Under the lock.
  void Got(int32_t frame);
  void Wait_Idle(std::unique_lock<std::mutex>& lock);
  // Makes pictures (on the reader's thread) until `count` slots have one.
  void Make_Slots(int count);
  // A free slot no one keeps, or one holding a frame no longer wanted.
  Slot* Free_Slot();
  // Pictures of another size: waits for the thread, forgets every slot.
  // False (nothing changes) while the reader keeps pixels of a slot.
  bool Resize(std::unique_lock<std::mutex>& lock, int32_t width, int32_t height);

  const bool thread_wanted_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Room for five wished frames, a spare and the pixels the reader keeps
  // (a field and a turned frame still to be made); fewer for large pictures.
  static constexpr int kSlots = 8;
  static constexpr int64_t kSlotBytes = 96 << 20;
  std::array<Slot, kSlots> slots_;
  int32_t width_ = 0;  // of the slots' pictures
  int32_t height_ = 0;
  Heat heat_;
  kv::BinaryFile file_;
  std::vector<int32_t> wanted_;
  std::array<const uint8_t*, 2> kept_{};
  bool quit_ = false;
  int32_t taken_ = 0;
  Counts tally_;
  // Running averages of a decode's time on the thread and here, in ms.
  double thread_ms_ = 0;
  double here_ms_ = 0;
  std::unique_ptr<mIntelJPEGLibrary> worker_codec_;  // the thread's
  std::unique_ptr<mIntelJPEGLibrary> here_codec_;    // the reader thread's
  std::vector<uint8_t> worker_record_;
  std::vector<uint8_t> here_record_;
  std::thread thread_;
};

}  // namespace kvvf
