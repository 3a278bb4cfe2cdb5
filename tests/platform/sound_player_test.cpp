#include "platform/sound_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(SoundPlayer, BrokenImagesAreRefusedSilently) {
  EXPECT_FALSE(kv::Sounds().Play(QByteArray(), true));
  EXPECT_FALSE(kv::Sounds().Play(QByteArray(100, 'x'), true));
}

// An audio device that takes its time (or hangs) to open, as GStreamer's
// does on the first sound: the caller (the UI thread at a start) goes on at
// once, the sounds play in order on another thread, and a sound that has
// not begun is cut by the next one.
TEST(SoundPlayer, ASlowDeviceNeverHoldsUpTheCaller) {
  struct Device {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    std::vector<char> played;  // each sound's first byte
    std::vector<std::thread::id> threads;
  };
  // Shared with the player's thread, which a failed check may leave inside
  // the device.
  const auto device = std::make_shared<Device>();
  const auto sound = [](char c) { return QByteArray(64, c); };
  {
    std::unique_ptr<kv::SoundPlayer> player =
        kv::Make_Threaded_Sounds([device](const QByteArray& wav, bool) {
          std::unique_lock lock(device->mutex);
          ++device->entered;
          device->changed.notify_all();
          // Bounded: a player that plays on its caller's thread fails here
          // rather than hanging the run.
          device->changed.wait_for(lock, std::chrono::seconds(10), [&] { return device->open; });
          device->played.push_back(wav.at(0));
          device->threads.push_back(std::this_thread::get_id());
          device->changed.notify_all();
          return wav.at(0) != 'x';
        });
    EXPECT_TRUE(player->Play(sound('a'), false));
    {
      std::unique_lock lock(device->mutex);
      // The first sound has reached the device, which is still opening.
      ASSERT_TRUE(device->changed.wait_for(lock, std::chrono::seconds(10),
                                           [&] { return device->entered == 1; }));
    }
    EXPECT_TRUE(player->Play(sound('b'), false));
    EXPECT_TRUE(player->Play(sound('c'), false));
    {
      std::lock_guard lock(device->mutex);
      EXPECT_TRUE(device->played.empty()) << "the caller waited for the device";
      device->open = true;
    }
    device->changed.notify_all();
    {
      std::unique_lock lock(device->mutex);
      ASSERT_TRUE(device->changed.wait_for(lock, std::chrono::seconds(10),
                                           [&] { return device->played.size() == 2; }));
    }
    EXPECT_TRUE(player->Play(sound('d'), true));
    EXPECT_FALSE(player->Play(sound('x'), true)) << "a sound waited for says it failed";
    EXPECT_FALSE(player->Play(QByteArray(10, 'e'), false)) << "no sound at all";
  }
  // Every sound played or cut by now: the device is done with the player.
  EXPECT_EQ(std::string(device->played.begin(), device->played.end()), "acdx");
  for (const std::thread::id id : device->threads) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
