/*
 * Lays out the timing report window and carries each report through it. Show_Report copies a
 * File_Timing_Report's texts into the labels, stamps the print line and draws the histogram onto
 * m_Picture, which the picture box then shows. Clear_Report puts back the placeholder texts and a
 * new blank picture. The constructor, Hide Form and an accepted close call it, so drawings pile up
 * only between those points. The clipboard and print buttons capture the window as it stands, each
 * inside an error trap.
 */
#include "capture/form_qd3_timing.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "capture/diagnostics_controls.h"
#include "capture/timing_histogram_picture.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "coreui/named_controls.h"
#include "coreui/picture_box.h"

namespace {

// Object name of the window, and also the form part of each error trap's location string.
const QString kForm = QStringLiteral("Form_QD3_Timing");
// The histogram picture: the bins reach x = 400, the markers' labels beyond.
constexpr int kPictureWidth = 660;
constexpr int kPictureHeight = 180;

}  // namespace

Form_QD3_Timing::Form_QD3_Timing(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("QD3 File timing histogram"));
  auto* root = new QVBoxLayout(this);

  Frame_file_data = kv::Named(new QGroupBox(QStringLiteral("File data"), this), "Frame_file_data");
  auto* file_box = new QVBoxLayout(Frame_file_data);
  Label_filename = kvdiag::Field_Label(Frame_file_data, "Label_filename");
  // Leaves room for two lines of text plus 6 pixels, so the label keeps that height even while
  // Clear_Report has left it empty.
  Label_filename->setMinimumHeight(2 * Label_filename->fontMetrics().height() + 6);
  Label_File_info = kvdiag::Field_Label(Frame_file_data, "Label_File_info");
  file_box->addWidget(Label_filename);
  file_box->addWidget(Label_File_info);
  root->addWidget(Frame_file_data);

  Frame_computer =
      kv::Named(new QGroupBox(QStringLiteral("Writing computer info"), this), "Frame_computer");
  auto* computer_box = new QVBoxLayout(Frame_computer);
  Label_CPU_info = kvdiag::Field_Label(Frame_computer, "Label_CPU_info");
  Label_bitness = kvdiag::Field_Label(Frame_computer, "Label_bitness");
  Label_Capture_iNFO = kvdiag::Field_Label(Frame_computer, "Label_Capture_iNFO");
  for (QLabel* l : {Label_CPU_info, Label_bitness, Label_Capture_iNFO}) computer_box->addWidget(l);
  root->addWidget(Frame_computer);

  Label_timing_diff = kvdiag::Field_Label(this, "Label_timing_diff");
  root->addWidget(Label_timing_diff);
  Picture_timing = kv::Named(new kv::PictureBox(this), "Picture_timing");
  // The box is the picture size plus its frame on both sides. With a 1-pixel frame that gives 662
  // x 182, so the picture fills the inside of the frame exactly.
  Picture_timing->setFixedSize(kPictureWidth + 2 * Picture_timing->frameWidth(),
                               kPictureHeight + 2 * Picture_timing->frameWidth());
  root->addWidget(Picture_timing, 0, Qt::AlignHCenter);
  Label_printdata = kvdiag::Caption_Label(this, QString());
  Label_printdata->setObjectName(QStringLiteral("Label_printdata"));
  root->addWidget(Label_printdata);

  auto* buttons = new QHBoxLayout();
  Command_Clipboard = kvdiag::Button(this, "Command_Clipboard", QStringLiteral("To Clipboard"));
  Command_Print = kvdiag::Button(this, "Command_Print", QStringLiteral("Print"));
  Command_HIde_Form = kvdiag::Button(this, "Command_HIde_Form", QStringLiteral("Hide Form"));
  for (QPushButton* b : {Command_Clipboard, Command_Print, Command_HIde_Form})
    buttons->addWidget(b);
  root->addLayout(buttons);
  connect(Command_Clipboard, &QPushButton::clicked, this,
          &Form_QD3_Timing::Command_Clipboard_Click);
  connect(Command_Print, &QPushButton::clicked, this, &Form_QD3_Timing::Command_Print_Click);
  connect(Command_HIde_Form, &QPushButton::clicked, this,
          &Form_QD3_Timing::Command_HIde_Form_Click);

  setFixedSize(kv::Px(10560), kv::Px(7350));
  // Called last, so the window already has placeholder texts and a blank picture before any report
  // is shown.
  Clear_Report();
}

void Form_QD3_Timing::Clear_Report() {
  Label_filename->clear();
  Label_File_info->clear();
  Label_CPU_info->setText(QStringLiteral("CPU info"));
  Label_bitness->setText(QStringLiteral("bitness"));
  Label_Capture_iNFO->setText(QStringLiteral("Capture Info"));
  Label_timing_diff->setText(QStringLiteral("Timing diff."));
  Label_printdata->setText(QStringLiteral("Report data"));
  // A new picture replaces the old one, which drops everything Show_Report drew on it.
  m_Picture = kv::New_Histogram_Picture(kPictureWidth, kPictureHeight);
  Picture_timing->Set_Picture(m_Picture);
}

void Form_QD3_Timing::Show_Report(const kv::File_Timing_Report& report) {
  Label_filename->setText(report.file_name);
  Label_File_info->setText(report.file_info);
  Label_CPU_info->setText(report.cpu_info);
  Label_bitness->setText(report.bitness);
  Label_Capture_iNFO->setText(report.capture_info);
  Label_timing_diff->setText(report.timing_diff);
  // Reads, for example, "Report at: <now> by <product> <version>(<compile date>)", with no space
  // before the parenthesis.
  Label_printdata->setText(QStringLiteral("Report at: ") + Non_dependant::Now_Text() +
                           QStringLiteral(" by ") + g_Program.Product_Name + u' ' +
                           g_Program.Version + u'(' + kCompileDate + u')');
  // Draws onto the current picture without clearing it, then hands the picture to the box again so
  // the new bins are shown.
  kv::Draw_Timing_Histogram(m_Picture, report.histogram);
  Picture_timing->Set_Picture(m_Picture);
  show();
  raise();
}

void Form_QD3_Timing::Command_Clipboard_Click() {
  // The captured window image goes to m_Clipboard. Any error is caught by the trap and located by
  // this handler's name and the form's.
  kv::Trap(kv::OfForm(QStringLiteral("Command_Clipboard_Click"), kForm),
           [this] { m_Clipboard.Put(Module_capture::Form_To_Picture(*this)); });
}

void Form_QD3_Timing::Command_HIde_Form_Click() {
  hide();
  // Cleared after hiding, so the next Show_Report starts from a blank picture and placeholder
  // texts.
  Clear_Report();
}

void Form_QD3_Timing::Command_Print_Form_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Command_Print_Form_Click"), kForm), [this] {
    QString error;
    // A false return from Print_Window is raised as error 482 carrying its message, which the
    // surrounding trap then catches.
    if (!kv::Print_Window(*this, m_Clipboard, &error)) vb::Raise(482, error);
  });
}

void Form_QD3_Timing::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Only an accepted close clears the report. A close the base handling refuses leaves the report
  // in place.
  if (event->isAccepted()) Clear_Report();
}
