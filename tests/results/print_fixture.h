#pragma once
// Printing without a printer: a PDF file stands in for the default printer,
// a scripted source for the replay window, and a recording surface over the
// target reads back where everything was drawn.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/printers.h"
#include "imaging/lane_result.h"
#include "results/print_commands.h"
#include "results/print_page.h"
#include "results/print_preview.h"
#include "results/print_recording.h"
#include "support/fakes.h"
#include "support/pdf_printers.h"

namespace kvtest {

// What the replay window would hand over: heat 12 of an open file.
class Fake_Source : public kvprint::Print_Source {
 public:
  Fake_Source() {
    facts.file_path = QStringLiteral("/data/regatta/Heat12_2020.qd3");
    facts.date_created = QStringLiteral("2020-08-18 15:38:00");
    facts.date_modified = QStringLiteral("2020-08-18 15:42:10");
    facts.event_name = QStringLiteral("Vårregatta");
    facts.heat_id = QStringLiteral("12");
    picture = Portrait(2.75);
  }
  bool File_Open() override { return open; }
  kvprint::Head_Facts Facts() override { return facts; }
  std::vector<kvprint::Print_Row> Rows() override { return rows; }
  int32_t Position() override { return 1234; }
  QImage Picture() override { return picture; }
  QImage Finish_Picture(int16_t place) override {
    shown.push_back(place);
    return picture;
  }
  // A picture `proportion` times as high as wide.
  static QImage Portrait(double proportion) {
    QImage image(100, int(100 * proportion + 0.5), QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    return image;
  }

  bool open = true;
  kvprint::Head_Facts facts;
  std::vector<kvprint::Print_Row> rows;
  QImage picture;
  std::vector<int16_t> shown;
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Reset();
    kvprint::Set_Preview_Window(&preview_window_);
    kv::Station().Event_Name = QStringLiteral("Vårregatta");
    g_Program.Product_Name = kProductName;
    g_Program.App_Title = QStringLiteral("Kavelund");
    g_Print.Application_Title = g_Program.App_Title;
  }
  void TearDown() override {
    kvprint::Set_Preview_Window(nullptr);
    Reset();
  }
  Form_LCS_preview preview_window_;
  static void Reset() {
    g_Print = {};
    kvprint::Printer().Cancel();
    kvprint::Page_Picture().Empty();
    g_Results.Lane_Active_Heat_Array = {};
  }

  // The replay window's load with these printers, then the results
  // window's target choice, recorded.
  void Load(kv::Printers& printers, bool preview = true) {
    (void)printers;
    kvprint::Check_Printer();
    kvprint::Set_Page_Frame();
    kvprint::Make_Print_Footer(QStringLiteral("6.1.59.EXE cd: 2020-08-18 15:38"));
    g_Print.Print_Preview = preview;
    kvprint::Handle_Preview();
    recorder_ = std::make_unique<kvprint::Recording_Surface>(g_Print.Print_Target);
    g_Print.Print_Target = recorder_.get();
  }
  kvprint::Recording_Surface& Page() { return *recorder_; }

  // Places 1.. hold these times (finish times or codes), in place order.
  static void Set_Places(const std::vector<int32_t>& times) {
    for (size_t i = 0; i < times.size(); ++i)
      g_Results.Lane_Active_Heat_Array[i + 1] =
          LaneResult{int16_t(i), times[i], 0, int32_t(100 + i)};
    for (size_t i = times.size() + 1; i < 17; ++i)
      g_Results.Lane_Active_Heat_Array[i] =
          LaneResult{int16_t(i - 1), Lane_Result_Code::kNoTime, 0, 0};
  }

  // Sixteen finishers a tenth apart, each with a row and a portrait picture
  // of the source: more than one page of the series holds.
  static void Sixteen_Finishers(Fake_Source& source) {
    std::vector<int32_t> times;
    for (int i = 0; i < 16; ++i) {
      times.push_back(60000 + 100 * i);
      source.rows.push_back({QString::number(i + 1), QString::number(i), " 01:00,00", "+0,00"});
    }
    Set_Places(times);
    source.picture = Fake_Source::Portrait(4);
  }

  QString Pdf() const { return dir_.filePath(QStringLiteral("page.pdf")); }
  static QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  QTemporaryDir dir_;
  FakeDialogs dialogs_;
  FakeClock clock_;
  std::unique_ptr<kvprint::Recording_Surface> recorder_;
};

}  // namespace kvtest
