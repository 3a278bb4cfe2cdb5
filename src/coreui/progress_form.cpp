/*
 * Builds the progress window in code, placing the caption box and the bar from the design's twip
 * sizes converted to pixels. Form_Load then moves the bar again. Each resize works out new bar and
 * caption widths from the window's width and runs under the error trap. Set_Caption and
 * Set_Percent repaint at once, so changes show while the caller keeps the event loop busy.
 */
#include "coreui/progress_form.h"

#include <QLineEdit>
#include <QProgressBar>

#include "core/error_trap.h"
#include "core/vb.h"
#include "coreui/window_utils.h"

namespace {
constexpr int kTwipsPerPixel = 15;
int Px(double twips) {
  // Rounds half to even: 3492 twips is 232.8 pixels, which becomes 233.
  return static_cast<int>(vb::RoundHalfEven(twips / kTwipsPerPixel));
}
}  // namespace

Frm_progress::Frm_progress(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Frm_progress"));
  // Tool windows stay out of the taskbar.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("Form1"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 192));
  setPalette(pal);
  setAutoFillBackground(true);

  Text_caption = new QLineEdit(QStringLiteral("Text_caption"), this);
  Text_caption->setObjectName(QStringLiteral("Text_caption"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(13.5);
  font.setBold(true);
  Text_caption->setFont(font);
  Text_caption->setGeometry(Px(360), Px(240), Px(3492), Px(495));

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setGeometry(Px(360), Px(960), Px(3396), Px(276));

  resize(Px(4035), Px(1530));
  // Form_Load runs after the design geometry, so the bar ends up at 240, 840 twips (16, 56 pixels)
  // with a size of 2615 x 375 twips.
  Form_Load();
  Non_dependant::Mark_Loaded(this);
}

void Frm_progress::Form_Load() {
  ProgressBar1->setGeometry(Px(240), Px(840), Px(2615), Px(375));
}

void Frm_progress::Form_Resize() {
  // Positions are worked out in twips, as the layout was designed.
  const double width = static_cast<double>(this->width()) * kTwipsPerPixel;
  const double bar_width = 0.7 * width;
  // The bar takes 70% of the width, and its left edge is a third of the rest: a 269-pixel window
  // is 4035 twips, the bar is 2824.5, the rest 1210.5 rounds to 1210, and the left edge is 403.3
  // twips, or 27 pixels.
  const double bar_left = vb::RoundHalfEven(width - bar_width) / 3.0;
  ProgressBar1->setGeometry(Px(bar_left), ProgressBar1->y(), Px(bar_width), ProgressBar1->height());
  // The caption spans the width less 40 twips, starting 20 twips in; the tops and heights of both
  // controls stay as they were.
  Text_caption->setGeometry(Px(20), Text_caption->y(), Px(width - 40), Text_caption->height());
}

void Frm_progress::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Form_Resize runs inside kv::Trap under its procedure and form names.
  kv::Trap(kv::OfForm(QStringLiteral("Form_Resize"), QStringLiteral("Frm_progress")),
           [this] { Form_Resize(); });
}

void Frm_progress::Set_Caption(const QString& text) {
  Text_caption->setText(text);
  // repaint() draws at once, where update() would wait for the event loop.
  Text_caption->repaint();
  repaint();
}

void Frm_progress::Set_Percent(int16_t percent) {
  // A percent outside the bar's range, such as 101 or -1 for the range 0 to 100, leaves the bar
  // unchanged.
  if (percent < ProgressBar1->minimum() || percent > ProgressBar1->maximum()) return;
  ProgressBar1->setValue(percent);
  repaint();
}
