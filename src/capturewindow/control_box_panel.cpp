/*
 * Builds the "Control Box validation" window, its checkable menu action and its lamp picture, and
 * repaints them from the handler's Panel_View. The menu action goes through Set_Shown and the
 * window frame through closeEvent; both tell the handler whether the panel is visible, since the
 * box's inputs only refresh it while it is shown. While visible, each Panel_Changed from the
 * handler triggers Refresh. Refresh reads Display_Control_Box, which also sets the box's lamp
 * output. Pressing or releasing a mouse button on the lamp picture sets the handler's lamp-test
 * flag, which emits Panel_Changed in turn.
 */
#include "capturewindow/control_box_panel.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "capturewindow/capture_names.h"
#include "capturewindow/control_box_handler.h"
#include "core/error_trap.h"
#include "coreui/named_controls.h"

namespace kv {
namespace {

using capwin::kForm;

// Red stands for an input that is on or pressed, green for off, throughout the panel.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0);

// The lamp: a circle filled yellow when lit, grey when dark; a mouse button
// held on it is the lamp test.
class Lamp_Picture : public QWidget {
 public:
  explicit Lamp_Picture(Control_Box_Handler& handler) : handler_(handler) {
    setObjectName(QStringLiteral("Picture_LED"));
    setFixedSize(48, 48);
  }
  // Set only by Refresh; paintEvent reads it.
  bool lit = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    p.setBrush(lit ? QColor(255, 255, 0) : QColor(100, 100, 100));
    // With the fixed 48-pixel width, r is 16: a 32-pixel circle in the middle.
    const int r = width() / 3;
    p.drawEllipse(rect().center(), r, r);
  }
  void mousePressEvent(QMouseEvent*) override {
    // The handler emits Panel_Changed, so the resulting Refresh writes the lamp output through
    // Display_Control_Box.
    Trap(OfForm(QStringLiteral("draw_LED"), kForm), [&] { handler_.Set_LED_Pressed(true); });
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    Trap(OfForm(QStringLiteral("draw_LED"), kForm), [&] { handler_.Set_LED_Pressed(false); });
  }

 private:
  Control_Box_Handler& handler_;
};

void Fill(QLabel* label, const QColor& colour) {
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  // An invalid colour, such as a default QColor, falls back to a fresh widget's Button colour;
  // Refresh uses this when the box cannot be read.
  pal.setColor(QPalette::Window,
               colour.isValid() ? colour : QWidget().palette().color(QPalette::Button));
  label->setPalette(pal);
}

}  // namespace

Control_Box_Panel::Control_Box_Panel(Control_Box_Handler& handler, QWidget* parent)
    : QWidget(parent, Qt::Window), handler_(handler) {
  setObjectName(QStringLiteral("Frame_Control_box"));
  setWindowTitle(QStringLiteral("Control Box validation"));
  // The picture gets its parent when the grid becomes this widget's layout.
  auto* lamp = new Lamp_Picture(handler);
  Picture_LED = lamp;
  Label_remote = Named(new QLabel(QStringLiteral("Remote"), this), QStringLiteral("Label_remote"));
  Label_remote->setAlignment(Qt::AlignCenter);
  Label_remote->setMinimumWidth(60);
  auto* grid = new QGridLayout;
  grid->addWidget(Picture_LED, 0, 0);
  grid->addWidget(Label_remote, 0, 1);
  // Index 0 is arm and 1 is capture, the same order as the on array in Refresh.
  const QString toggle_titles[2] = {QStringLiteral("Arm"), QStringLiteral("Capture")};
  for (int i = 0; i < 2; ++i) {
    auto* frame = new QGroupBox(toggle_titles[i], this);
    frame->setObjectName(QStringLiteral("Frame_toggle(%1)").arg(i));
    auto* row = new QVBoxLayout(frame);
    Shape_on[i] =
        Named(new QLabel(QStringLiteral("On"), frame), QStringLiteral("Shape_on(%1)").arg(i));
    Shape_off[i] =
        Named(new QLabel(QStringLiteral("Off"), frame), QStringLiteral("Shape_off(%1)").arg(i));
    // Both labels stay coloured; Refresh shows exactly one of them.
    Fill(Shape_on[i], kRed);
    Fill(Shape_off[i], kGreen);
    row->addWidget(Named(new QLabel(QString(), frame), QStringLiteral("Toggle_circle(%1)").arg(i)));
    row->addWidget(Shape_on[i]);
    row->addWidget(Shape_off[i]);
    grid->addWidget(frame, 1, i);
  }
  Shape_Button =
      Named(new QLabel(QStringLiteral("Start"), this), QStringLiteral("Shape_Button(0)"));
  Shape_Button->setAlignment(Qt::AlignCenter);
  grid->addWidget(Shape_Button, 2, 0, 1, 2);
  Label_attached = Named(new QLabel(QString(), this), QStringLiteral("Label_attached"));
  Label_serial = Named(new QLabel(QString(), this), QStringLiteral("Label_serial"));
  grid->addWidget(Label_attached, 3, 0, 1, 2);
  grid->addWidget(Label_serial, 4, 0, 1, 2);
  grid->addWidget(Named(new QLabel(QStringLiteral("Kavelund Control Box "), this),
                        QStringLiteral("Label_cb_version")),
                  5, 0, 1, 2);
  setLayout(grid);

  item_ = new QAction(QStringLiteral("Test Control Box"), this);
  item_->setObjectName(QStringLiteral("item_test_control_box"));
  item_->setCheckable(true);
  item_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  // triggered carries the new checked state, so the menu both shows and hides the panel.
  connect(item_, &QAction::triggered, this, [this](bool checked) {
    Trap(OfForm(QStringLiteral("item_test_control_box_Click"), kForm), [&] { Set_Shown(checked); });
  });
  // While hidden the panel ignores the signal, so it causes no box read and no lamp write.
  connect(&handler_, &Control_Box_Handler::Panel_Changed, this, [this] {
    if (isVisible()) Refresh();
  });
}

void Control_Box_Panel::Set_Shown(bool shown) {
  // This keeps the menu check in step when Set_Shown is called directly.
  item_->setChecked(shown);
  setVisible(shown);
  // The handler learns of the change before Refresh runs; on hiding it takes the switches as they
  // stand as the resting state.
  handler_.Set_Test_Panel_Visible(shown);
  if (shown) {
    Refresh();
    raise();
  }
}

void Control_Box_Panel::closeEvent(QCloseEvent* event) {
  // Accepting hides the window; the menu check and the handler are brought in line, as in
  // Set_Shown(false).
  event->accept();
  item_->setChecked(false);
  handler_.Set_Test_Panel_Visible(false);
}

void Control_Box_Panel::Refresh() {
  const Control_Box_Handler::Panel_View view = handler_.Display_Control_Box();
  Label_attached->setText(view.attached);
  // Detached: the serial is cleared and both indicators go neutral, but the toggles still follow
  // whatever the unreadable inputs report (off).
  if (!view.box_readable) {
    // Just detached: nothing can be read from the box.
    Label_serial->clear();
    Fill(Label_remote, QColor());
    Fill(Shape_Button, QColor());
  } else {
    Label_serial->setText(view.serial);
    Fill(Label_remote, view.remote_on ? kRed : kGreen);
    Fill(Shape_Button, view.button_on ? kRed : kGreen);
  }
  const bool on[2] = {view.arm_on, view.capture_on};
  for (int i = 0; i < 2; ++i) {
    Shape_on[i]->setVisible(on[i]);
    Shape_off[i]->setVisible(!on[i]);
  }
  // Picture_LED is always the Lamp_Picture made in the constructor, so the cast holds.
  static_cast<Lamp_Picture*>(Picture_LED)->lit = view.lamp_lit;
  Picture_LED->update();
}

}  // namespace kv
