/*
 * Shows a preview job's pages side by side and can send them to the printer. Show_Pages keeps
 * copies of the page images, the drawings they were made from and the job title. It then sizes the
 * window from g_Print's page size and the screen's work area. Page_View paints the window's own
 * page vector by reference, so Clear_Pages and Show_Pages only need a repaint. The Print button
 * passes the stored drawings, not the images, to kvprint::Print_Pages under the stored title.
 */
#include "results/print_preview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "coreui/printers.h"
#include "coreui/window_utils.h"
#include "results/print_page.h"

namespace {

using kvprint::kTwipsPerPixel;

// The page images, side by side over the whole widget.
class Page_View : public QWidget {
 public:
  explicit Page_View(const std::vector<QImage>& pages, QWidget* parent)
      : QWidget(parent), pages_(pages) {
    setObjectName(QStringLiteral("Picture_page"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (pages_.empty()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each page gets an equal share of the width and is stretched to the full height.
    const double page_width = double(width()) / pages_.size();
    for (size_t i = 0; i < pages_.size(); ++i)
      p.drawImage(QRectF(i * page_width, 0, page_width, height()), pages_[i]);
  }

 private:
  // A reference to the window's vector; the view is a child of that window, so it never outlives
  // it.
  const std::vector<QImage>& pages_;
};

}  // namespace

Form_LCS_preview::Form_LCS_preview()
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form_LCS_preview"));
  setWindowTitle(QStringLiteral("Printer preview"));
  // Closing is always allowed and hides the window.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->setSpacing(4);
  Picture_page = new Page_View(pages_, this);
  layout->addWidget(Picture_page, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  Cmd_print = new QPushButton(QStringLiteral("Print"), this);
  Cmd_print->setObjectName(QStringLiteral("Cmd_print"));
  connect(Cmd_print, &QPushButton::clicked, this, &Form_LCS_preview::Cmd_print_Click);
  buttons->addWidget(Cmd_print);
  Cmd_close = new QPushButton(QStringLiteral("Close"), this);
  Cmd_close->setObjectName(QStringLiteral("Cmd_close"));
  connect(Cmd_close, &QPushButton::clicked, this, &Form_LCS_preview::Cmd_close_Click);
  buttons->addWidget(Cmd_close);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // Sized for one page until a job shows its pages.
  Size_To_Pages(1);
  move(0, 0);
}

QSize Form_LCS_preview::Window_Size(int page_width_twips, int page_height_twips, int pages,
                                    const QRect& work_area) {
  // The width covers all pages, and a count below 1 counts as one page.
  double width = double(page_width_twips) * std::max(1, pages);
  double height = page_height_twips;
  const double bottom = std::nearbyint(kTwipsPerPixel * (work_area.bottom() + 1));
  if (bottom < height) {
    // Scaled to the work area's height first. For example, two pages 12000 wide and 17000 high
    // into a bottom of 8500 twips become 8500 high and 24000 × 0.5 = 12000 wide.
    width *= bottom / height;
    height = bottom;
  }
  // Pages beside each other stay within the screen too.
  const double right = kTwipsPerPixel * (work_area.right() + 1);
  if (right < width) {
    height *= right / width;
    width = right;
  }
  // Back to pixels, rounded to the nearest.
  return {int(std::lround(width / kTwipsPerPixel)), int(std::lround(height / kTwipsPerPixel))};
}

void Form_LCS_preview::Size_To_Pages(int pages) {
  // The buttons below the pages and the title bar above them stand inside
  // the work area too.
  const QRect work = kv::Work_Area(this);
  // The button row's height: layout spacing, bottom margin and the taller of the two buttons.
  const int bar = layout()->spacing() + layout()->contentsMargins().bottom() +
                  std::max(Cmd_print->sizeHint().height(), Cmd_close->sizeHint().height());
  auto page_in = [&](const QSize& room) {
    return Window_Size(g_Print.Printer_Page_Width, g_Print.Printer_Page_Height, pages,
                       QRect(0, 0, room.width(), room.height() - bar));
  };
  // The largest page that fits on its own in the full work area.
  QSize page = page_in(QSize(work.width(), kv::Highest_In_Work_Area(this)));
  // Beside the other windows where the page stays readable there: at least
  // two thirds as wide as the whole screen shows it.
  if (room_) {
    const QSize beside = page_in(room_().size());
    // For example, 600 pixels wide beside the other windows against 800 on the whole screen: 1800
    // ≥ 1600, so the page is shown beside them.
    if (3 * beside.width() >= 2 * page.width()) page = beside;
  }
  Picture_page->setFixedSize(page);
  setFixedSize(page.width(), page.height() + bar);
  const int printers = kv::SystemPrinters().Count();
  // Printing is offered only while a printer exists, and the tooltip names where the job will go.
  Cmd_print->setEnabled(printers > 0);
  Cmd_print->setToolTip(printers > 0 ? kv::SystemPrinters().Default_Name()
                                     : QStringLiteral("No printer"));
}

void Form_LCS_preview::Clear_Pages() {
  pages_.clear();
  // The drawings go too, so Print after a clear sends nothing, since Print_Pages returns on an
  // empty list.
  drawings_.clear();
  Picture_page->update();
}

void Form_LCS_preview::Show_Pages(const std::vector<QImage>& pages,
                                  const std::vector<kvprint::Page_Drawings>& drawings,
                                  const QString& job_title) {
  // Copies are kept because Printer_End empties the page picture right after handing it over.
  pages_ = pages;
  drawings_ = drawings;
  job_title_ = job_title;
  // Resized for this job's page count before it is kept within the work area and shown.
  Size_To_Pages(int(pages_.size()));
  kv::Keep_In_Work_Area(this);
  show();
  raise();
  activateWindow();
  setFocus();
  Picture_page->update();
  emit Shown();
}

void Form_LCS_preview::Cmd_print_Click() {
  // Prints the drawings again on the printer under the job's title, rather than copying the
  // preview images.
  kvprint::Print_Pages(drawings_, job_title_);
}

void Form_LCS_preview::Cmd_close_Click() {
  close();
}
