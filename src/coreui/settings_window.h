#pragma once
// "Kavelund settings": shows and changes the station settings that fix the
// camera crop and the kind of race (sprint or marathon), the initial JPEG
// quality and the video delay. Every choice is stored at once under
// [settings].
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QAction;

class Form_Kavelund_settings : public QWidget {
  Q_OBJECT
 public:
  // Loaded hidden. Closing it with its close box unloads it (it deletes
  // itself); whoever shows it makes it again.
  Form_Kavelund_settings();
  ~Form_Kavelund_settings() override;

  // Loads the saved crop, operating mode, custom crop and video delay into
  // the station settings (the window shows them).
  void Load_Kavelund_Settings();
  // The station settings' summary: "Cropping: ..." CR LF "Operating mode =
  // ..." CR LF, as last loaded.
  QString Get_Saved_Settings() const;
  // Applies a crop text W*H; false (after reporting) when the text is bad,
  // and then nothing has changed.
  bool Set_My_Crop(const QString& crop);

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

 signals:
  // "Select Video Source": the source selection is to be shown.
  void Select_Video_Wanted();
  // "Close": the marathon start window shows the settings' summary again.
  void Settings_Summary_Wanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  // Every control as the station settings stand.
  void Show_Settings();

  QButtonGroup* crop_group_ = nullptr;
};
