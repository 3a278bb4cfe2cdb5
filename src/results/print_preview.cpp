#include "results/print_preview.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <cmath>

#include "results/print_page.h"

namespace {
using kvprint::kTwipsPerPixel;
}  // namespace

Form_LCS_preview::Form_LCS_preview()
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form_LCS_preview"));
  setWindowTitle(QStringLiteral("Printer preview"));
  // Closing is always allowed and hides the window.
  Size_To_Pages(1);
  move(0, 0);
}

QSize Form_LCS_preview::Window_Size(int page_width_twips, int page_height_twips, int pages,
                                    const QRect& work_area) {
  double width = double(page_width_twips) * std::max(1, pages);
  double height = page_height_twips;
  const double bottom = std::nearbyint(kTwipsPerPixel * (work_area.bottom() + 1));
  if (bottom < height) {
    width *= bottom / height;
    height = bottom;
  }
  // Pages beside each other stay within the screen too.
  const double right = kTwipsPerPixel * (work_area.right() + 1);
  if (right < width) {
    height *= right / width;
    width = right;
  }
  return {int(std::lround(width / kTwipsPerPixel)), int(std::lround(height / kTwipsPerPixel))};
}

void Form_LCS_preview::Size_To_Pages(int pages) {
  QRect work(0, 0, 1920, 1080);
  if (QScreen* screen = QGuiApplication::primaryScreen()) work = screen->availableGeometry();
  setFixedSize(Window_Size(g_Print.Printer_Page_Width, g_Print.Printer_Page_Height, pages, work));
}

void Form_LCS_preview::Clear_Pages() {
  pages_.clear();
  update();
}

void Form_LCS_preview::Show_Pages(const std::vector<QImage>& pages) {
  pages_ = pages;
  Size_To_Pages(int(pages_.size()));
  show();
  raise();
  activateWindow();
  setFocus();
  update();
}

void Form_LCS_preview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (pages_.empty()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double page_width = double(width()) / pages_.size();
  for (size_t i = 0; i < pages_.size(); ++i)
    p.drawImage(QRectF(i * page_width, 0, page_width, height()), pages_[i]);
}
