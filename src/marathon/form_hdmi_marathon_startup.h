#pragma once
// "Kavelund/HDMI Start Form": the marathon start window. Each time it becomes
// the active window a picture show plays (one of five pictures grows from
// the centre, the title fades in over it), then the frame "Current
// Parameters:" shows the saved settings with "Go!" (the replay window, with
// the marathon windows in marathon mode) and "Change parameters".
#include <QImage>
#include <QWidget>
#include <functional>

#include "core/diagnostics.h"
#include "marathon/picture_show.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

class Form_HDMI_marathon_Startup : public QWidget {
  Q_OBJECT
 public:
  // source_found: whether the saved video source is present.
  explicit Form_HDMI_marathon_Startup(std::function<bool()> source_found);
  ~Form_HDMI_marathon_Startup() override;

  void Form_Load();
  void Form_Activate();
  void Form_QueryUnload();
  // Loaded once more at its next showing (the replay window's "Restart
  // program").
  void Restart_program();
  void Show_Startup_Pic();
  // The zoom and the fade, without the summary after them.
  void ZOOM_IN_PIC();
  void Do_Alpha_Blend(int alpha);
  // The saved settings loaded again and their summary shown.
  void Display_Settings();
  void menu_form_click();
  void Command_Go_Click();
  void Command_Change_Params_Click();
  void item_picture_sizes_Click();

  // The picture chosen last (1..5) and the show's state, for the debug items.
  int Picture_Number() const { return picture_number_; }
  kvmar::Picture_Show& Show() { return show_; }
  // The JPEG benchmark of the Diagnostics menu (the capture layer's).
  Module_Kavelund::Jpeg_Timer_Maker Jpeg_Timer_Maker;

  QWidget* Picture1 = nullptr;
  QGroupBox* Frame_save_params = nullptr;
  QLabel* Label_saved_params = nullptr;
  QPushButton* Command_Go = nullptr;
  QPushButton* Command_Change_Params = nullptr;
  QMenuBar* Menu_bar = nullptr;
  QMenu* menu_form = nullptr;
  QMenu* menu_debug = nullptr;

  // The stage as drawn now (what Picture1 shows).
  const QImage& Stage() const { return stage_; }

  // Summary text of the frame: the settings' summary, the video source and
  // the warning when that source is absent.
  static QString Summary_Text(const QString& saved_settings, const QString& source, bool found);

 signals:
  // "Go!": the replay window; with the marathon layout and windows when true.
  void Go_Wanted(bool marathon);
  void Settings_Window_Wanted();
  void About_Wanted();
  void Marathon_Register_Wanted();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void Zoom_Step(QSize size);
  void Show_Finished();

  std::function<bool()> source_found_;
  kvmar::Picture_Show show_;
  QImage picture_;  // the decoded start picture
  QImage blend_;    // the picture with the title: the source of the fade
  QImage stage_;
  int picture_number_ = 0;
  bool summary_after_show_ = true;
  bool loaded_ = false;
  bool lost_to_dialog_ = false;
  // "Change parameters" opened the settings window: coming back from it is
  // no new activation, so Go! stays where the operator clicks it.
  bool back_from_settings_ = false;
};
