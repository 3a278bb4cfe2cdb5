/*
 * Builds the Calibrate window and wires its three buttons and its one-second timer to the
 * Clock_Calibration it holds. Start begins both the timer and the calibration. Each tick shows the
 * per-second text the calibration returns. End stops only the timer, and Get shows the current
 * count text whenever it is pressed.
 */
#include "replay/form_calibrate.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "coreui/named_controls.h"

using kv::Named;

// The counter is handed to the calibration this window holds, which every handler below then asks.
Form_calibrate::Form_calibrate(Clock_Calibration::Counter counter, QWidget* parent)
    : QWidget(parent, Qt::Window), calibration_(std::move(counter)) {
  setObjectName(QStringLiteral("Form_calibrate"));
  setWindowTitle(QStringLiteral("Calibrate"));
  auto* grid = new QGridLayout(this);
  Cmd_start = Named(new QPushButton(QStringLiteral("Start"), this), "Cmd_start");
  Cmd_end = Named(new QPushButton(QStringLiteral("End"), this), "Cmd_end");
  Cmd_get = Named(new QPushButton(QStringLiteral("Get"), this), "Cmd_get");
  // Empty until Get and the first second of counting give them a value.
  Lbl_CycleCount = Named(new QLabel(this), "Lbl_CycleCount");
  Lbl_cycles_per_second = Named(new QLabel(this), "Lbl_cycles_per_second");
  // Both value labels look like sunken panels that the user cannot edit, but their text can still
  // be selected with the mouse.
  for (QLabel* label : {Lbl_CycleCount, Lbl_cycles_per_second}) {
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(180);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  grid->addWidget(Cmd_start, 0, 0);
  grid->addWidget(Cmd_end, 0, 1);
  grid->addWidget(Cmd_get, 1, 0);
  grid->addWidget(Lbl_CycleCount, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Per second / 10000:"), this), 2, 0);
  grid->addWidget(Lbl_cycles_per_second, 2, 1);
  Timer1 = Named(new QTimer(this), "Timer1");
  // A one-second period, so each tick refreshes the per-second label once a second while counting
  // runs.
  Timer1->setInterval(1000);
  connect(Cmd_start, &QPushButton::clicked, this, [this] { Cmd_start_Click(); });
  connect(Cmd_end, &QPushButton::clicked, this, [this] { Cmd_end_Click(); });
  connect(Cmd_get, &QPushButton::clicked, this, [this] { Cmd_get_Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void Form_calibrate::Cmd_start_Click() {
  Timer1->start();
  calibration_.Start();
}

// Only the refresh stops here; the calibration itself is not called.
void Form_calibrate::Cmd_end_Click() {
  Timer1->stop();
}

void Form_calibrate::Cmd_get_Click() {
  Lbl_CycleCount->setText(calibration_.Count_Text());
}

// An empty result leaves the label showing the value it last had.
void Form_calibrate::Timer1_Timer() {
  const QString per_second = calibration_.Cycles_Per_Second();
  if (!per_second.isEmpty()) Lbl_cycles_per_second->setText(per_second);
}
