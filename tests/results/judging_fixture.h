#pragma once
// A heat judged as the program does it: the replay window showing a heat
// file, the heat judge and the results window connected to it the way the
// composition root connects them.
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <memory>

#include "imaging/lane_result.h"
#include "replay/frm_kanot_2.h"
#include "results/frm_results.h"
#include "results/heat_judge.h"
#include "results/lane_results.h"
#include "results/results_state.h"
#include "results/start_correction_panel.h"
#include "support/replay_fixture.h"

namespace kvtest {

class Judging : public ReplayWindow {
 protected:
  void SetUp() override {
    ReplayWindow::SetUp();
    Reset();
  }
  void TearDown() override {
    results.reset();
    judge.reset();
    ReplayWindow::TearDown();
    Reset();
  }
  static void Reset() {
    g_Results = {};
    kvres::Reset_Results_State();
  }

  Frm_kanot_2& Open(const Heat_Plan& plan = {}) {
    path = Heat(QStringLiteral("Regatta Heat12_2020.qd3"), plan);
    Frm_kanot_2& w = Shown_Window();
    EXPECT_TRUE(kv::Station().Set_Video_Delay(QStringLiteral("0")));
    judge = std::make_unique<kvres::Heat_Judge>(station);
    results = std::make_unique<Frm_results>(*judge);
    results->Form_Load(&w);
    w.Set_Results_Window(results.get());
    using J = kvres::Heat_Judge;
    QObject::connect(&w, &Frm_kanot_2::Fill_Results_Wanted, judge.get(), &J::Complete_Result_Array);
    QObject::connect(&w, &Frm_kanot_2::Attach_Time_Wanted, judge.get(), &J::Attach_Time);
    QObject::connect(judge.get(), &J::Attached, &w, &Frm_kanot_2::After_Attach);
    QObject::connect(&w, &Frm_kanot_2::Original_Start_Time_Shown, results.get(),
                     &Frm_results::Display_Original_Start_Time);
    QObject::connect(&w, &Frm_kanot_2::Goto_Field_Wanted, results.get(), &Frm_results::GoTo_Field);
    QObject::connect(results.get(), &Frm_results::Position_Wanted, &w, &Frm_kanot_2::Show_Position);
    QObject::connect(results.get(), &Frm_results::Place_Wanted, &w, &Frm_kanot_2::Show_Place);
    w.Handle_Open_File(path);
    EXPECT_TRUE(station.File().File_open());
    return w;
  }

  // The key pressed on the slider with the picture at `position` on screen;
  // returns the race time that picture has.
  int32_t Key(Frm_kanot_2& w, int position, int key) {
    w.Show_Position(position);
    const int32_t time = station.Current_Time();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Slider_play, &press);
    return time;
  }

  // A lane record as a fresh open of the file reads it.
  LaneResult On_Disk(int16_t lane) const {
    cls_VideoFile_handler fresh;
    fresh.File_name(path);
    fresh.Open_RGB_File();
    Cls_XML_header& h = fresh.XML_Header();
    return {lane, h.Heat_result(1, lane), static_cast<uint32_t>(h.Heat_Click_time(1, lane)),
            h.Heat_Goal_Field(1, lane)};
  }
  int32_t Correction_On_Disk() const {
    cls_VideoFile_handler fresh;
    fresh.File_name(path);
    fresh.Open_RGB_File();
    return fresh.Heat_Start_Correction(1);
  }

  // Row i as "rank|lane|time|delta".
  QString Row(int i) const {
    return results->Lbl_result_rank[size_t(i)]->text() + u'|' +
           results->Lbl_result_lane[size_t(i)]->text() + u'|' +
           results->Lbl_result_time[size_t(i)]->text() + u'|' +
           results->Lbl_result_delta_time[size_t(i)]->text();
  }

  FakeKeys keys;
  FakeClock clock;
  QString path;
  std::unique_ptr<kvres::Heat_Judge> judge;
  std::unique_ptr<Frm_results> results;
};

}  // namespace kvtest
