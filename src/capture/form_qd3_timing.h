#pragma once
// "QD3 File timing histogram": the report of a heat's frame timing, for the
// operator to copy or print and send along with a file whose timing looks
// wrong. It has no logic for its contents: whoever checks a file hands it a
// File_Timing_Report (labels and histogram), and it draws and shows it.
// "Hide Form" starts the next report on a clean picture; a report shown
// without hiding first is drawn over the one before.
#include <QImage>
#include <QWidget>

#include "capture/window_snapshot.h"
#include "videofile/file_timing_histogram.h"

class QGroupBox;
class QLabel;
class QPushButton;
namespace kv {
class PictureBox;
}

class Form_QD3_Timing : public QWidget {
  Q_OBJECT

 public:
  explicit Form_QD3_Timing(QWidget* parent = nullptr);

  // Fills the labels, draws the histogram over the picture and shows the window.
  void Show_Report(const kv::File_Timing_Report& report);
  const QImage& Histogram_Picture() const { return m_Picture; }

  void Command_Clipboard_Click();
  void Command_Print_Click() { Command_Print_Form_Click(); }
  void Command_HIde_Form_Click();
  // The window's image on one single-sided page, at the top left.
  void Command_Print_Form_Click();

  QGroupBox* Frame_file_data = nullptr;
  QLabel* Label_filename = nullptr;
  QLabel* Label_File_info = nullptr;
  QGroupBox* Frame_computer = nullptr;
  QLabel* Label_CPU_info = nullptr;
  QLabel* Label_bitness = nullptr;
  QLabel* Label_Capture_iNFO = nullptr;
  QLabel* Label_timing_diff = nullptr;
  kv::PictureBox* Picture_timing = nullptr;
  QLabel* Label_printdata = nullptr;
  QPushButton* Command_Clipboard = nullptr;
  QPushButton* Command_Print = nullptr;
  QPushButton* Command_HIde_Form = nullptr;

 protected:
  // Closed like "Hide Form": the next report starts on a clean picture.
  void closeEvent(QCloseEvent* event) override;

 private:
  void Clear_Report();

  QImage m_Picture;
  kv::Clipboard_Picture m_Clipboard;
};
