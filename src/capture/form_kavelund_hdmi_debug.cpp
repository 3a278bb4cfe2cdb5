/*
 * Builds a small window of JPEG figures: a version line, five captioned value labels and a
 * clipboard button. Show_Statistics copies one kv::Jpeg_Statistics into the labels and leaves them
 * as they are while it is Empty. Form_Load fills the version line on the first showing only.
 * Closing emits Closed only if the close was accepted.
 */
#include "capture/form_kavelund_hdmi_debug.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "capture/diagnostics_controls.h"
#include "capture/window_snapshot.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "coreui/named_controls.h"

using kvdiag::Caption_Label;
using kvdiag::Value_Label;

Form_Kavelund_HDMI_debug::Form_Kavelund_HDMI_debug(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form_Kavelund_HDMI_debug"));
  setWindowTitle(QStringLiteral("Kavelund HDMI debug"));
  resize(kv::Px(5715), kv::Px(3810));
  auto* grid = new QGridLayout(this);
  Label_version = kv::Named(new QLabel(this), "Label_version");
  grid->addWidget(Label_version, 0, 0, 1, 2);
  // Each row puts a caption in column 0 and its coloured value label in column 1, storing the
  // label in the member passed by reference.
  auto row = [&](int at, const char* caption, QLabel*& value, const char* name,
                 const QColor& colour) {
    grid->addWidget(Caption_Label(this, QString::fromLatin1(caption)), at, 0);
    value = Value_Label(this, name, colour);
    grid->addWidget(value, at, 1);
  };
  row(1, "Largest seen JPG", Label_max_dircomp_size, "Label_max_dircomp_size", kvdiag::kBlue);
  row(2, "Smallest seen JPG", Label_min_dircomp_size, "Label_min_dircomp_size", kvdiag::kDarkRed);
  row(3, "Average JPG", Label_Average_JPG_size, "Label_Average_JPG_size", kvdiag::kDarkRed);
  row(4, "Number of HDMI:s", Label_num_direct_comp, "Label_num_direct_comp", kvdiag::kBlue);
  row(5, "Measured fps", Label_fps, "Label_fps", kvdiag::kMagenta);
  Command_form_to_Clipboard =
      kvdiag::Button(this, "Command_form_to_Clipboard", QStringLiteral("Form to Clipboard"));
  grid->addWidget(Command_form_to_Clipboard, 6, 0, 1, 2, Qt::AlignHCenter);
  connect(Command_form_to_Clipboard, &QPushButton::clicked, this,
          &Form_Kavelund_HDMI_debug::Command_form_to_Clipboard_Click);
}

void Form_Kavelund_HDMI_debug::Form_Load() {
  m_Loaded = true;
  Label_version->setText(QStringLiteral("JPG performance ") + g_Program.Product_Name + u' ' +
                         g_Program.Version + u' ' + Non_dependant::Now_Text());
}

void Form_Kavelund_HDMI_debug::Show_Statistics(const kv::Jpeg_Statistics& s) {
  // An empty statistics set returns at once, so the labels keep whatever they last showed.
  if (s.Empty()) return;
  Label_max_dircomp_size->setText(QString::number(s.largest));
  Label_min_dircomp_size->setText(QString::number(s.smallest));
  Label_num_direct_comp->setText(QString::number(s.compressed));
  Label_Average_JPG_size->setText(QString::number(s.average));
  Label_fps->setText(QString::number(s.fps));
}

void Form_Kavelund_HDMI_debug::Command_form_to_Clipboard_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Command_form_to_Clipboard_Click"),
                      QStringLiteral("Form_Kavelund_HDMI_debug")),
           [this] { kv::Clipboard_Picture().Put(Module_capture::Form_To_Picture(*this)); });
}

void Form_Kavelund_HDMI_debug::showEvent(QShowEvent* event) {
  // The version line is filled before the base handler runs, so the first paint already shows it.
  if (!m_Loaded) Form_Load();
  QWidget::showEvent(event);
}

void Form_Kavelund_HDMI_debug::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // The base handler runs first, so isAccepted reflects the final decision, and Closed goes out
  // only for a close that happens.
  if (event->isAccepted()) emit Closed();
}
