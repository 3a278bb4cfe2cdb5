#include "platform/sound_player.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundPlayer, BrokenImagesAreRefusedSilently) {
  EXPECT_FALSE(kv::Sounds().Play(QByteArray(), true));
  EXPECT_FALSE(kv::Sounds().Play(QByteArray(100, 'x'), true));
}

}  // namespace
