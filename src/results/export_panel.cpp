/*
 * Builds the results window's printer and export controls and passes their events to the export
 * functions. The panel keeps the heat file and a copy of the shown result list. Show_Results and
 * Heat_Closed update that copy, and Cmd_export_Click hands it, with the chosen format, to
 * Export_Results. Each handler runs inside kv::Trap under the Frm_results form name. A successful
 * export shows a message strip until OK is pressed or the heat is closed.
 */
#include "results/export_panel.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <optional>

#include "core/error_trap.h"
#include "core/time_utils.h"
#include "coreui/named_controls.h"
#include "coreui/picture_box.h"
#include "coreui/printers.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"
#include "results/lane_results.h"
#include "results/results_state.h"
#include "videofile/video_file_handler.h"

namespace kvres {
namespace {

using kv::Named;
using kv::Px;

const QString kForm = QStringLiteral("Frm_results");

QFont Bold(double points) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

}  // namespace

// Build must run first: Show_Printer, the format load and Load_Export_Folder all use the widgets
// it creates.
Export_Panel::Export_Panel(cls_VideoFile_handler& file, QWidget* parent,
                           const Mount_Table_Paths& mounts)
    : QWidget(parent), file_(file), mounts_(mounts) {
  setObjectName(QStringLiteral("Export_Panel"));
  Build();
  Show_Printer(kv::SystemPrinters().Default_Name());
  // Signals are blocked while the stored format is checked, so Opt_exp_format_Click neither writes
  // it back nor emits Focus_Slider_Wanted.
  kv::Trap(kv::OfForm(QStringLiteral("Load_Export_format"), kForm), [this] {
    // Loading is no choice: nothing is stored back.
    const QSignalBlocker csv(Opt_exp_format[1]), xml(Opt_exp_format[2]);
    // The enum's value is the button index: CSV 1, XML 2; slot 0 holds no button.
    Opt_exp_format[size_t(static_cast<int16_t>(Load_Export_format()))]->setChecked(true);
  });
  // The member version, which also fills the folder and share-name boxes.
  Load_Export_Folder();
}

void Export_Panel::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);

  Frm_printer =
      Named(new QGroupBox(QStringLiteral("Printer"), this), QStringLiteral("Frm_printer"));
  Frm_printer->setFont(Bold(8.25));
  auto* printer_layout = new QVBoxLayout(Frm_printer);
  const QString printer_captions[] = {QStringLiteral("Preview"), QStringLiteral("Printer")};
  // Index 0 is the preview and 1 the printer, the order Print_Preview and Show_Printer rely on.
  for (int i = 0; i < 2; ++i) {
    QRadioButton* option = Named(new QRadioButton(printer_captions[i], Frm_printer),
                                 QStringLiteral("Opt_printer(%1)").arg(i));
    printer_layout->addWidget(option);
    // Chosen by mouse, keys or an assistive tool alike.
    connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) Opt_printer_Click(i);
    });
    Opt_printer[size_t(i)] = option;
  }
  // Every start begins with the preview.
  {
    // Blocked, so the start-up default emits no Print_Target_Changed.
    const QSignalBlocker quiet(Opt_printer[0]);
    Opt_printer[0]->setChecked(true);
  }
  root->addWidget(Frm_printer);

  Frm_export =
      Named(new QGroupBox(QStringLiteral("Results export"), this), QStringLiteral("Frm_export"));
  Frm_export->setFont(Bold(8.25));
  Frm_export->setMinimumWidth(Px(1935));
  auto* export_layout = new QVBoxLayout(Frm_export);

  Frm_export_format = Named(new QGroupBox(QStringLiteral("Export format"), Frm_export),
                            QStringLiteral("Frm_export_format"));
  auto* format_layout = new QVBoxLayout(Frm_export_format);
  // Slot 0 has no caption and no button, so the indices 1 and 2 match Export_Format.
  const QString format_captions[] = {{}, QStringLiteral("CSV"), QStringLiteral("XML")};
  for (int i = 1; i <= 2; ++i) {
    QRadioButton* option = Named(new QRadioButton(format_captions[i], Frm_export_format),
                                 QStringLiteral("Opt_exp_format(%1)").arg(i));
    option->setFont(Bold(9.75));
    format_layout->addWidget(option);
    connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) Opt_exp_format_Click(i);
    });
    Opt_exp_format[size_t(i)] = option;
  }
  {
    // A quiet default; the constructor then checks the stored format over it.
    const QSignalBlocker quiet(Opt_exp_format[1]);
    Opt_exp_format[1]->setChecked(true);
  }
  export_layout->addWidget(Frm_export_format);

  Frm_export_folder = Named(new QGroupBox(QStringLiteral("Export target"), Frm_export),
                            QStringLiteral("Frm_export_folder"));
  auto* folder_layout = new QVBoxLayout(Frm_export_folder);
  folder_layout->addWidget(new QLabel(QStringLiteral("Folder"), Frm_export_folder));
  Pict_export_folder =
      Named(new kv::PictureBox(Frm_export_folder), QStringLiteral("Pict_export_folder"));
  Pict_export_folder->setFixedSize(Px(1560), Px(855));
  Pict_export_folder->setCursor(Qt::PointingHandCursor);
  // A picture box offers no click signal, so clicks are taken in eventFilter.
  Pict_export_folder->installEventFilter(this);
  folder_layout->addWidget(Pict_export_folder);
  folder_layout->addWidget(new QLabel(QStringLiteral("Share name"), Frm_export_folder));
  Pict_remote = Named(new kv::PictureBox(Frm_export_folder), QStringLiteral("Pict_remote"));
  Pict_remote->setFixedSize(Px(1560), Px(495));
  folder_layout->addWidget(Pict_remote);
  export_layout->addWidget(Frm_export_folder);

  Cmd_export =
      Named(new QPushButton(QStringLiteral("Export"), Frm_export), QStringLiteral("Cmd_export"));
  Cmd_export->setFont(Bold(9.75));
  connect(Cmd_export, &QPushButton::clicked, this, [this] { Cmd_export_Click(); });
  export_layout->addWidget(Cmd_export);
  export_layout->addStretch();
  root->addWidget(Frm_export);

  // Hidden until an export has written its file.
  Frm_export_mess = Named(new QGroupBox(this), QStringLiteral("Frm_export_mess"));
  // A strip of its own in the results window: four lines of text (the path
  // wraps; a longer one scrolls) with its OK beside them.
  auto* mess_layout = new QHBoxLayout(Frm_export_mess);
  mess_layout->setContentsMargins(4, 4, 4, 4);
  Text_export_mess = Named(new QPlainTextEdit(Frm_export_mess), QStringLiteral("Text_export_mess"));
  Text_export_mess->setReadOnly(true);
  Text_export_mess->setFocusPolicy(Qt::NoFocus);
  Text_export_mess->setFont(Bold(9.75));
  Text_export_mess->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Four text lines plus 12 px for the frame and the 4 px layout margins.
  Text_export_mess->setFixedHeight(4 * QFontMetrics(Text_export_mess->font()).lineSpacing() + 12);
  Text_export_mess->setStyleSheet(QStringLiteral("background: #FFFF00"));
  mess_layout->addWidget(Text_export_mess, 1);
  Cmd_result_export_OK = Named(new QPushButton(QStringLiteral("OK"), Frm_export_mess),
                               QStringLiteral("Cmd_result_export_OK"));
  Cmd_result_export_OK->setFont(Bold(9.75));
  connect(Cmd_result_export_OK, &QPushButton::clicked, this,
          [this] { Cmd_result_export_OK_Click(); });
  mess_layout->addWidget(Cmd_result_export_OK, 0, Qt::AlignBottom);
  Frm_export_mess->hide();
  root->addWidget(Frm_export_mess);
  root->addStretch();
}

bool Export_Panel::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release opens the chooser, and the event is still passed on to the base
  // filter.
  if (watched == Pict_export_folder && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    Pict_export_folder_Click();
  return QWidget::eventFilter(watched, event);
}

void Export_Panel::Show_Results(const Result_List& list) {
  // Kept as a copy; the export uses this list, not the window's rows.
  list_ = list;
}

void Export_Panel::Heat_Closed() {
  // With the list emptied, an export after closing reports nothing to export, and a message from
  // the closed heat is hidden.
  list_ = {};
  Frm_export_mess->hide();
}

void Export_Panel::Show_Printer(const QString& device_name) {
  QRadioButton* printer = Opt_printer[1];
  // Without a printer the option is disabled and captioned "No printer".
  printer->setEnabled(!device_name.isEmpty());
  printer->setText(device_name.isEmpty() ? QStringLiteral("No printer") : device_name);
  printer->setToolTip(printer->text());
  // Not blocked: if the printer was chosen, switching to the preview emits
  // Print_Target_Changed(true).
  if (device_name.isEmpty()) Opt_printer[0]->setChecked(true);
}

bool Export_Panel::Print_Preview() const {
  return Opt_printer[0]->isChecked();
}

void Export_Panel::Opt_printer_Click(int /*index*/) {
  kv::Trap(kv::OfForm(QStringLiteral("Opt_printer_Click"), kForm),
           [this] { emit Print_Target_Changed(Print_Preview()); });
}

Export_Format Export_Panel::Chosen_Format() const {
  // XML only when its button is checked; any other state gives CSV.
  return Opt_exp_format[2]->isChecked() ? Export_Format::kXml : Export_Format::kCsv;
}

void Export_Panel::Opt_exp_format_Click(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Opt_exp_format_Click"), kForm), [&] {
    // Stored at each choice, so the next start loads it.
    Store_Export_format(index == 2 ? Export_Format::kXml : Export_Format::kCsv);
    emit Focus_Slider_Wanted();
  });
}

void Export_Panel::Load_Export_Folder() {
  kv::Trap(kv::OfForm(QStringLiteral("Load_Export_Folder"), kForm), [this] {
    const QString folder = kvres::Load_Export_Folder();
    Non_dependant::Print_Wrapped(Pict_export_folder, folder);
    Pict_export_folder->setToolTip(folder);
    Update_capture_folder_Remote();
  });
}

void Export_Panel::Update_capture_folder_Remote() {
  // A folder whose drive cannot be named (or found) shows nothing new and
  // raises nothing.
  const std::optional<QString> kind = Drive_Kind(g_Results_State.Export_Folder, mounts_);
  if (kind) Non_dependant::Print_Wrapped(Pict_remote, *kind);
}

void Export_Panel::Pict_export_folder_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Txt_export_folder_Click"), kForm), [this] {
    const QString chosen =
        kv::Dialogs().FolderName(QStringLiteral("Export folder"), g_Results_State.Export_Folder);
    // Loading the chosen folder names its drive too.
    if (Choose_Export_Folder(chosen))
      Load_Export_Folder();
    else
      Update_capture_folder_Remote();
  });
}

void Export_Panel::Cmd_export_Click() {
  kv::Trap(
      kv::OfForm(QStringLiteral("Cmd_export_Click"), kForm),
      [this] {
        // With Alt held, the operator is asked for a file name suggested as "Heat" plus the label.
        // A cancelled box gives the empty name, and so the standard one.
        if (Non_dependant::Alt_Down()) {
          const std::optional<QString> name = kv::Dialogs().InputBox(
              QStringLiteral("Give alternative export file name"), QStringLiteral("Enter filename"),
              QStringLiteral("Heat") + list_.heat_label);
          m_Alternative_Export_Name = name.value_or(QString());
        }
        const Export_Outcome out =
            Export_Results(Chosen_Format(), list_, file_, m_Alternative_Export_Name);
        // An export the operator called off has nothing more to say.
        if (out.exported)
          Show_Export_Mess(out.message);
        else if (!out.message.isEmpty())
          kv::MsgBox(out.message);
      },
      g_Results_State.Export_File_Path + u'/' + g_Results_State.Export_Folder);
}

void Export_Panel::Show_Export_Mess(const QString& message) {
  // The box breaks lines at line feeds only.
  Text_export_mess->setPlainText(
      QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  Frm_export_mess->show();
  Cmd_result_export_OK->setFocus();
}

void Export_Panel::Cmd_result_export_OK_Click() {
  Frm_export_mess->hide();
}

}  // namespace kvres
