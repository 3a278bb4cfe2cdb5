// The replay station without any window: opening and closing a heat, the
// picture at a position, and its race time by the station settings in force.
#include "replay/replay_station.h"

#include <gtest/gtest.h>

#include <QObject>
#include <vector>

#include "support/replay_station_fixture.h"

namespace {

using kvtest::Step_Heat;
using Open_Result = Replay_Station::Open_Result;

class ReplayStationAlone : public kvtest::ReplayStationTest {
 protected:
  QObject receiver;
};

TEST_F(ReplayStationAlone, RaceTimeFollowsTheSettingsInForce) {
  Step_Heat plan;
  plan.mills = {5020, 5060, 5100, 5140};
  ASSERT_EQ(station.Open(Heat(plan), box.hDC()), Open_Result::Opened);
  ASSERT_EQ(station.Check_Frames(), Open_Result::Opened);
  EXPECT_TRUE(station.Field_Mode());

  // Field 5 is frame 3: stamp difference 100 on the grid of its records,
  // three events of 40 ms make 120.
  settings.Set_Timing(kv::Timing_Method::Frametimestamp);
  ASSERT_TRUE(settings.Set_Video_Delay(QStringLiteral("200")));
  ASSERT_TRUE(station.Show(5, *box.hDC()));
  station.Update_Race_Time();
  EXPECT_EQ(station.Current_Time(), 100 - 200);
  EXPECT_EQ(station.Race_Time().Elapsed_Text(), QStringLiteral("-00:00,10"));

  ASSERT_TRUE(settings.Set_Video_Delay(QStringLiteral("300")));
  station.Update_Race_Time();
  EXPECT_EQ(station.Current_Time(), 100 - 300);

  settings.Set_Timing(kv::Timing_Method::Framecount);
  station.Update_Race_Time();
  EXPECT_EQ(station.Current_Time(), 120 - 300);
  EXPECT_TRUE(station.Current_Time_Valid());
}

TEST_F(ReplayStationAlone, MarathonTimeOfDayIsAnnouncedForTheSetTimeWindow) {
  Step_Heat plan;
  plan.mills = {5000, 5040};
  ASSERT_EQ(station.Open(Heat(plan), box.hDC()), Open_Result::Opened);
  settings.Marathon_Mode = true;
  std::vector<std::pair<QString, int32_t>> shown;
  QObject::connect(&station, &Replay_Station::Marathon_Time_Shown, &receiver,
                   [&](const QString& label, int32_t ms) { shown.emplace_back(label, ms); });
  ASSERT_TRUE(station.Show(4, *box.hDC()));  // second field of frame 2
  station.Update_Race_Time();
  ASSERT_EQ(shown.size(), 1u);
  // Frame 2 was taken at 10:00:05,040 local time; its second field 20 ms later.
  EXPECT_EQ(shown[0].first, QStringLiteral("10:00:05,06"));
  EXPECT_EQ(shown[0].second, 36005060);
}

TEST_F(ReplayStationAlone, CloseLetsGoOfTheFileOnce) {
  Step_Heat plan;
  plan.mills = {5000};
  const QString path = Heat(plan);
  station.Current_File(path);
  ASSERT_EQ(station.Open(path, box.hDC()), Open_Result::Opened);
  int closed = 0;
  QObject::connect(&station, &Replay_Station::File_Closed, &receiver, [&] { ++closed; });
  EXPECT_TRUE(station.Close());
  EXPECT_FALSE(station.File_Shown());
  EXPECT_TRUE(station.Current_File().isEmpty());
  EXPECT_EQ(closed, 1);
  // Nothing open: a second close does nothing.
  EXPECT_FALSE(station.Close());
  EXPECT_EQ(closed, 1);
}

}  // namespace
