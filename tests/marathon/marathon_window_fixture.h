#pragma once
// The marathon windows in a fresh run: an empty data folder, scripted
// dialogs and clock, marathon mode, and a replay side that records what the
// windows ask of it.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>

#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/window_utils.h"
#include "marathon/marathon_replay.h"
#include "support/fakes.h"
#include "support/file_bytes.h"
#include "support/fresh_globals.h"
#include "support/temp_data_folder.h"

namespace kvtest {

class FakeReplay : public kvmar::Marathon_Replay {
 public:
  QString File_Name() override { return file; }
  QString Frame_Label() override {
    return QStringLiteral("%1").arg(frame, 4, 10, QLatin1Char('0'));
  }
  QString Capture_Host() override { return QStringLiteral("FINISHCAM"); }
  QString Event_Name() override { return QStringLiteral("NM Maraton"); }
  void Focus_Slider() override { ++focused; }
  void Show_Again() override { ++shown_again; }
  bool Show_Frame(const QString& f, int32_t n) override {
    if (missing.contains(f)) return false;
    file = f;
    frame = n;
    shows.push_back({f, n});
    return true;
  }

  QString file;
  int32_t frame = 0;
  int focused = 0;
  int shown_again = 0;
  std::vector<std::pair<QString, int32_t>> shows;
  QStringList missing;  // recordings that cannot be opened
};

class MarathonWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Core_Globals();
    g_Program.Initialized = true;
    g_Program.Version = QStringLiteral("6.1.59");
    g_Program.Product_Name = QStringLiteral("Kavelund_HDMI, Full version");
    kv::Station().Marathon_Mode = true;
    Non_dependant::Set_Beep([this] { ++beeps; });
  }
  void TearDown() override {
    Non_dependant::Set_Beep(nullptr);
    for (QWidget* w : Non_dependant::Loaded_Forms()) Non_dependant::Unload_Form(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Reset_Core_Globals();
  }
  QString Data(const char* name) const { return data.File(QString::fromLatin1(name)); }

  // Typing into a box: focus, the text (an edit of the operator's), and the
  // focus leaving it.
  static void Type(QLineEdit* box, const QString& text) {
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    box->setText(text);
    box->setModified(true);
    Leave(box);
  }
  static void Leave(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
  }
  static void Click(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }

  TempDataFolder data;
  FakeDialogs dialogs;
  FakeClock clock;
  FakeKeys keys;
  FakeSounds sounds;
  FakeReplay replay;
  int beeps = 0;
};

}  // namespace kvtest
