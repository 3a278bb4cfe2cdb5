#pragma once
// A judged heat on disk for the result tests: a small heat file written the
// capture window's way and opened for judging, with the result state of the
// program reset around each test.
#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <memory>

#include "imaging/lane_result.h"
#include "imaging/lane_settings.h"
#include "platform/disk.h"
#include "results/lane_results.h"
#include "results/results_state.h"
#include "support/qd3_read_fixture.h"

namespace kvtest {

// A disk whose every write fails, as a file made unwritable under an open
// handle or a failing device would.
class FailingDisk : public kv::Disk {
 public:
  FailingDisk() { kv::SetDisk(this); }
  ~FailingDisk() override { kv::SetDisk(nullptr); }
  ssize_t Pwrite(int, const void*, size_t, int64_t) override { return Fail(); }
  ssize_t Write(int, const void*, size_t) override { return Fail(); }

 private:
  static ssize_t Fail() {
    errno = EIO;
    return -1;
  }
};

class HeatFileTest : public qd3read::ReadTest {
 protected:
  void SetUp() override {
    Reset();
    path_ = Write_Heat(QStringLiteral("Regatta Heat12_2020.qd3"), {});
    file_ = Open(path_);
    // As opening the file in the replay window does.
    ASSERT_TRUE(kvres::Heat_Results(*file_).Complete_Result_Array().loaded);
  }
  void TearDown() override { Reset(); }

  static void Reset() {
    g_Results.Lane_All_Heats_Array.clear();
    g_Results.Lane_Active_Heat_Array = {};
    kvres::Reset_Results_State();
  }

  static std::unique_ptr<cls_VideoFile_handler> Open(const QString& path) {
    auto file = std::make_unique<cls_VideoFile_handler>();
    file->File_name(path);
    file->Open_RGB_File();
    EXPECT_TRUE(file->File_open());
    return file;
  }

  // A lane record as a fresh open of the file reads it.
  LaneResult On_Disk(int16_t lane) const {
    auto fresh = Open(path_);
    Cls_XML_header& h = fresh->XML_Header();
    return {lane, h.Heat_result(1, lane), static_cast<uint32_t>(h.Heat_Click_time(1, lane)),
            h.Heat_Goal_Field(1, lane)};
  }

  kvres::Change_Outcome Attach(int16_t lane, int32_t race_time, uint32_t click, int32_t goal_field,
                               int32_t code = 0) {
    kvres::Attach_Request r;
    r.lane = lane;
    r.code = code;
    r.race_time = race_time;
    r.click_tick = click;
    r.goal_field = goal_field;
    return kvres::Heat_Results(*file_).Attach_Time(r);
  }

  void Make_Read_Only() const { ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0444), 0); }

  QString path_;
  std::unique_ptr<cls_VideoFile_handler> file_;
};

}  // namespace kvtest
