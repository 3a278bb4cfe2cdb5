#pragma once
// A small borderless window with one line of text and a progress bar, shown
// while a long operation runs. The caller places it, shows it, feeds it
// percentages and hides it again.
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QProgressBar;

class Frm_progress : public QWidget {
  Q_OBJECT
 public:
  explicit Frm_progress(QWidget* parent = nullptr);

  // Shows the text at once, even inside the caller's busy loop.
  void Set_Caption(const QString& text);
  // Takes a percent inside the bar's range and shows it at once; any other
  // value is ignored.
  void Set_Percent(int16_t percent);

  QLineEdit* Text_caption;
  QProgressBar* ProgressBar1;

 protected:
  void Form_Load();
  void Form_Resize();
  void resizeEvent(QResizeEvent* event) override;
};
