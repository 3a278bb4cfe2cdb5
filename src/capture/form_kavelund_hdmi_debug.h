#pragma once
// "Kavelund HDMI debug": the JPEG figures of the running capture (largest,
// smallest and average size, frames compressed, rate). It keeps no data:
// while it is visible every compressed frame's figures are shown; hidden,
// the values shown stand still.
#include <QWidget>

#include "capture/jpeg_statistics.h"

class QLabel;
class QPushButton;

class Form_Kavelund_HDMI_debug : public QWidget {
  Q_OBJECT

 public:
  explicit Form_Kavelund_HDMI_debug(QWidget* parent = nullptr);

  // On its first showing: the version line with the load time.
  void Form_Load();
  // Nothing changes before the first frame is compressed.
  void Show_Statistics(const kv::Jpeg_Statistics& statistics);
  void Command_form_to_Clipboard_Click();

  QLabel* Label_version = nullptr;
  QLabel* Label_max_dircomp_size = nullptr;
  QLabel* Label_min_dircomp_size = nullptr;
  QLabel* Label_Average_JPG_size = nullptr;
  QLabel* Label_num_direct_comp = nullptr;
  QLabel* Label_fps = nullptr;
  QPushButton* Command_form_to_Clipboard = nullptr;

 signals:
  // Closed with its close box: the menu item that shows it loses its mark.
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool m_Loaded = false;
};
