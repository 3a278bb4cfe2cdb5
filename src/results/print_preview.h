#pragma once
// Form_LCS_preview, the print preview: shows the page image of the last
// preview job at the page's real size, shrunk to the screen's work area.
// Pages that follow the first stand beside it. Below them, "Print" sends the
// pages shown to the default printer, drawn again as they were drawn (texts
// stay texts), and "Close" closes the window, also on a desktop without a
// window manager.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "results/print_surface.h"

class QPushButton;

class Form_LCS_preview : public QWidget {
  Q_OBJECT
 public:
  // Made hidden once; closing it hides it.
  Form_LCS_preview();

  // Empties the window.
  void Clear_Pages();
  // Shows the pages of the job named `job_title`, makes the window visible
  // and gives it the focus. `drawings` are what each page was drawn from.
  void Show_Pages(const std::vector<QImage>& pages,
                  const std::vector<kvprint::Page_Drawings>& drawings,
                  const QString& job_title = {});
  const std::vector<QImage>& Pages() const { return pages_; }
  // The room for the window's inside (its frame and title bar around it)
  // where it covers no other window: the owner's answer, asked at each
  // showing. Without it, or where the pages would be too small there, the
  // window takes the work area.
  void Set_Room(std::function<QRect()> room) { room_ = std::move(room); }
  // Page area size in pixels for `pages` pages side by side: the page's size
  // in twips, shrunk by the work area's bottom (and width) when larger.
  static QSize Window_Size(int page_width_twips, int page_height_twips, int pages,
                           const QRect& work_area);

  // ---- Handlers ----
  void Cmd_print_Click();
  void Cmd_close_Click();

 signals:
  // The pages are on the screen (Show_Pages); where the window stands among
  // the others is for its owner to say.
  void Shown();

 public:
  QWidget* Picture_page = nullptr;
  QPushButton* Cmd_print = nullptr;
  QPushButton* Cmd_close = nullptr;

 private:
  void Size_To_Pages(int pages);
  std::vector<QImage> pages_;
  std::vector<kvprint::Page_Drawings> drawings_;
  QString job_title_;
  std::function<QRect()> room_;
};
