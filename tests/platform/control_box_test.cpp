/*
 * Drives a simulated control box through attaching, input changes, outputs, unplugging and
 * plugging in again, and checks which library version texts are accepted. The fixture counts the
 * attach and detach signals and records each input change as an index and a state. Open only
 * starts the attach: its signal arrives later through the event loop, so OpenAttached waits for it
 * before any test touches a line.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/sim_control_box.h"
#include "support/capture_fakes.h"

namespace {

// Counts the box's events.
struct SimBox : ::testing::Test {
  kv::SimControlBox box{true};
  int attached = 0;
  int detached = 0;
  // Every input change in the order it was signalled; a test clears it after each step.
  std::vector<std::pair<int, bool>> changes;
  SimBox() {
    QObject::connect(&box, &kv::ControlBox::OnAttach, [this] { ++attached; });
    QObject::connect(&box, &kv::ControlBox::OnDetach, [this] { ++detached; });
    QObject::connect(&box, &kv::ControlBox::OnInputChange,
                     [this](int index, bool state) { changes.emplace_back(index, state); });
  }
  void OpenAttached() {
    ASSERT_TRUE(box.Open());
    EXPECT_EQ(attached, 0);  // the attach follows through the event loop
    ASSERT_TRUE(kvtest::WaitUntil([&] { return attached == 1; }));
    ASSERT_TRUE(box.IsAttached());
  }
};

TEST_F(SimBox, InputChangesOfTheUsedLinesAndTheLampOutput) {
  OpenAttached();
  // The lamp on output 0 follows input 0, as the capture window wires it.
  QObject::connect(&box, &kv::ControlBox::OnInputChange, [&](int index, bool state) {
    if (index == 0) box.SetOutputState(0, state);
  });
  const struct {
    int index;
    bool state;
  } steps[] = {{1, true}, {0, true}, {2, true}, {2, false}, {5, true}, {0, false}, {5, false}};
  for (const auto& s : steps) {
    box.SetInput(s.index, s.state);
    ASSERT_EQ(changes.size(), 1u) << s.index;
    EXPECT_EQ(changes[0], std::make_pair(s.index, s.state));
    changes.clear();
    EXPECT_EQ(box.InputState(s.index), std::optional<bool>(s.state));
    EXPECT_EQ(box.OutputState(0), box.InputState(0));
  }
  box.SetInput(1, true);  // no change, no event
  EXPECT_EQ(changes.size(), 0u);
  EXPECT_EQ(box.SerialNumber(), 80888);
  EXPECT_TRUE(box.DeviceType().contains(QLatin1String(kv::kControlBoxType888)));
}

TEST_F(SimBox, DetachedBoxIsSilentAndRefusesOutputs) {
  // Before Open nothing is signalled, yet the state is kept: once attached, input 0 reads true.
  box.SetInput(0, true);  // not open: nothing attached
  EXPECT_EQ(changes.size(), 0u);
  OpenAttached();
  EXPECT_EQ(box.InputState(0), std::optional<bool>(true));
  // Outputs 0 to 7 are accepted; 8 and -1 are refused, and input 8 has no state.
  ASSERT_TRUE(box.SetOutputState(7, true));
  EXPECT_FALSE(box.SetOutputState(8, true));
  EXPECT_FALSE(box.SetOutputState(-1, true));
  EXPECT_EQ(box.InputState(8), std::nullopt);

  box.Unplug();
  EXPECT_EQ(detached, 1);
  EXPECT_FALSE(box.IsAttached());
  // While unplugged, input changes are silent, every line reads as no state and outputs are
  // refused.
  box.SetInput(0, false);
  EXPECT_EQ(changes.size(), 0u);
  EXPECT_EQ(box.InputState(0), std::nullopt);
  EXPECT_FALSE(box.SetOutputState(0, true));

  // Plug signals the attach at once, with no wait. The outputs start again at false, and input 0
  // reads the false set while unplugged.
  box.Plug();
  EXPECT_EQ(attached, 2);
  EXPECT_EQ(box.OutputState(7), std::optional<bool>(false));  // power was lost
  EXPECT_EQ(box.InputState(0), std::optional<bool>(false));
}

TEST(ControlBoxVersion, ExpectedTextsAndMessage) {
  kv::SimControlBox box;
  EXPECT_TRUE(kv::ControlBoxVersionAccepted(box.LibraryVersion()));
  EXPECT_TRUE(box.LibraryVersion().contains(QLatin1String(kv::kControlBoxVersion)));
  // Only the two library texts together, in this order and case, at the expected version, are
  // accepted; one text alone, lower case, another version or an empty text is refused.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"Phidget21 - Version 2.1.8 / Phidget COM Library 2.1.8", true},
      {"Phidget COM Library 2.1.9, Phidget21 - Version 2.1.9", false},
      {"Phidget COM Library 2.1.8", false},
      {"phidget com library 2.1.8, phidget21 - version 2.1.8", false},
      {"", false},
  };
  for (const auto& c : cases) {
    box.SetLibraryVersion(QString::fromLatin1(c.text));
    EXPECT_EQ(kv::ControlBoxVersionAccepted(box.LibraryVersion()), c.accepted) << c.text;
  }
  // The found text follows the fixed lines, each ended by CRLF.
  EXPECT_EQ(kv::ControlBoxVersionMessage(QStringLiteral("v9")),
            QStringLiteral("Wrong Phidget versions found!\r\nThis Kavelund version needs version "
                           "2.1.8!\r\nFound version:\r\nv9"));
}

}  // namespace
