#pragma once
// A clean error report window for each test, presenting the common error
// handler's reports as in the program: no window loaded before or after,
// exit and printer recorded instead of used, fakes for the desktop, the
// dialogs and the clock, and a fresh data folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPrinter>

#include "core/capture_control.h"
#include "core/globals.h"
#include "coreui/error_form.h"
#include "fake_desktop_shell.h"
#include "fakes.h"
#include "temp_data_folder.h"

namespace kvtest {

class ErrorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Unload();
    QDX_error_form::Install_Report_Window();
    QDX_error_form::Clear_Text_Array();
    QDX_error_form::Set_Exit_Function([this] { ++exits; });
    saved_product = g_Program.Product_Name;
    saved_init_tick = g_Program.Init_Start_Tick;
    g_Program.Product_Name = QStringLiteral("Kavelund_HDMI, Full version");
  }
  void TearDown() override {
    Unload();
    QDX_error_form::Set_Report_Presenter(nullptr);
    QDX_error_form::Set_Exit_Function(nullptr);
    kv::Set_Capture_Station_Control(nullptr);
    QDX_error_form::Set_Printer_Factory(nullptr);
    g_Program.Product_Name = saved_product;
    g_Program.Init_Start_Tick = saved_init_tick;
  }
  static void Unload() {
    delete QDX_error_form::Loaded_Form();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QDX_error_form::Form* Window() const { return QDX_error_form::Loaded_Form(); }

  TempDataFolder data;
  FakeDialogs dialogs;
  FakeClock clock;
  FakeDesktopShell desktop;
  int exits = 0;
  QString saved_product;
  int32_t saved_init_tick = 0;
};

}  // namespace kvtest
