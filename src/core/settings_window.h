#pragma once
// "Kavelund settings": the station settings that fix the camera crop and the
// kind of race (sprint or marathon), the initial JPEG quality and the video
// delay. Every choice is stored at once under [settings].
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/crop_size.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QAction;

class Form_Kavelund_settings : public QWidget {
  Q_OBJECT
 public:
  // The window, loaded hidden on first use. Closing it with its close box
  // unloads it; the next use loads it again with its design captions.
  static Form_Kavelund_settings& Instance();
  static bool Loaded();
  ~Form_Kavelund_settings() override;

  // Applies the saved crop, operating mode, custom crop and video delay.
  void Load_Kavelund_Settings();
  // "Cropping: ..." CR LF "Operating mode = ..." CR LF, as last loaded.
  QString Get_Saved_Settings() const;
  // Applies a crop text W*H; false (after reporting) when the text is bad,
  // and then nothing has changed.
  bool Set_My_Crop(const QString& crop);
  void Set_Capture_Rotated(bool rotate);
  // Kept for the capture window's order of calls; the capture window makes the object.
  void Create_obj_Capture() {}

  // The main window reads the video delay from this box.
  QString Video_Delay_Text() const;
  // The crop index chosen now (the one last applied).
  int16_t Current_Crop_Index() const { return m_Current_Crop_Index; }

  void Option_crop_Click(int index);
  void Option_mode_Click(int index);
  void Option_quality_Click(int index);
  void Command_custom_Click();
  void Text_video_delay_LostFocus();
  void What2_Click();
  void Command_what1_Click();
  void Command_select_video_Click();
  void Command_settings_Close_Click();

  std::array<QRadioButton*, 8> Option_crop{};
  std::array<QRadioButton*, 2> Option_mode{};
  std::array<QRadioButton*, 4> Option_quality{};
  QPushButton* Command_custom = nullptr;
  QPushButton* What2 = nullptr;
  QLabel* Label_ROTATED = nullptr;
  QPushButton* Command_what1 = nullptr;
  QLineEdit* Text_video_delay = nullptr;
  QPushButton* Command_select_video = nullptr;
  QPushButton* Command_settings_Close = nullptr;
  QAction* item_load_settings = nullptr;
  QAction* item_option_click = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Form_Kavelund_settings();
  void Build();
  void Apply_Crop(const kv::CropSize& crop);
  void Mark_Crop(int index);

  QButtonGroup* crop_group_ = nullptr;
  int16_t m_Saved_Crop_Index = 2;
  QString m_Saved_Mode;
  int16_t m_Current_Crop_Index = 2;
};
