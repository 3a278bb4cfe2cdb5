/*
 * Takes an in point and an out point from the replay's position callback when one of the two point
 * labels is clicked. It checks them and a chosen folder, then hands the range to the Frame_Export
 * member, whose Finished signal brings control back to Export_Finished for a report. The export
 * button toggles: while an export runs it stops it, else it starts one and reads "Stop" until
 * Finished arrives. The window's place is read at construction and stored on close, and closing
 * also stops a running export.
 */
#include "replay/frm_export.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/error_trap.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"

using kv::Named;

namespace {

// Key under which the window's place is read and stored, and the form name given to the error
// trap.
const QString kForm = QStringLiteral("Frm_export");

// A sunken point label with a hand cursor; its click comes from the window's event filter, since a
// QLabel has no clicked signal.
QLabel* Point_Label(QWidget* parent, const char* name) {
  auto* label = Named(new QLabel(parent), name);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMinimumSize(90, 24);
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

}  // namespace

Frm_export::Frm_export(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QString::fromLatin1(kObjectName));
  setWindowTitle(QStringLiteral("Export"));
  setMouseTracking(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Inpoint"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Outpoint"), this), 0, 1);
  Lbl_inpoint = Point_Label(this, "Lbl_inpoint");
  Lbl_outpoint = Point_Label(this, "Lbl_outpoint");
  grid->addWidget(Lbl_inpoint, 1, 0);
  grid->addWidget(Lbl_outpoint, 1, 1);
  Cmd_export = Named(new QPushButton(QStringLiteral("Export"), this), "Cmd_export");
  grid->addWidget(Cmd_export, 2, 0, 1, 2);
  // Without these filters eventFilter never sees the labels' mouse releases and the points could
  // not be set.
  Lbl_inpoint->installEventFilter(this);
  Lbl_outpoint->installEventFilter(this);
  connect(Cmd_export, &QPushButton::clicked, this, [this] { Cmd_export_Click(); });
  connect(&export_, &Frame_Export::Finished, this, &Frm_export::Export_Finished);
  Form_Load();
}

void Frm_export::Form_Load() {
  int16_t left = 0, top = 0, width = 0, height = 0;
  Module_dependant::Get_Form_Pos(kForm, left, top, width, height, false);
  // The stored values are divided by 15 before the move, e.g. a stored left of 1500 places the
  // window at x 100; Keep_In_Work_Area then pulls it back onto the screen.
  move(left / 15, top / 15);
  kv::Keep_In_Work_Area(this);
}

void Frm_export::Form_QueryUnload() {
  kv::Store_Window_Pos(kForm, this);
}

void Frm_export::closeEvent(QCloseEvent* event) {
  // A running export is stopped before the place is stored and the close goes on.
  export_.Stop();
  Form_QueryUnload();
  QWidget::closeEvent(event);
}

void Frm_export::mouseMoveEvent(QMouseEvent* event) {
  QApplication::restoreOverrideCursor();
  QWidget::mouseMoveEvent(event);
}

bool Frm_export::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == Lbl_inpoint) Lbl_inpoint_Click();
    if (watched == Lbl_outpoint) Lbl_outpoint_Click();
  }
  // The event is always passed on, so the labels still get their own release handling.
  return QWidget::eventFilter(watched, event);
}

void Frm_export::keyPressEvent(QKeyEvent* event) {
  // Esc is consumed only while an export runs; otherwise it reaches the base handler.
  if (event->key() == Qt::Key_Escape && export_.Running()) {
    export_.Stop();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Frm_export::Lbl_inpoint_Click() {
  // Without a Current_Position callback the label keeps its text, but the focus still goes back to
  // the replay.
  if (Current_Position) Lbl_inpoint->setText(QString::number(Current_Position()));
  emit Focus_Wanted();
}

void Frm_export::Lbl_outpoint_Click() {
  if (Current_Position) Lbl_outpoint->setText(QString::number(Current_Position()));
  emit Focus_Wanted();
}

void Frm_export::Cmd_export_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Cmd_export_Click"), kForm), [this] {
    // The same button that starts an export stops it; no checks run then.
    if (export_.Running()) {
      export_.Stop();
      return;
    }
    // A beep when either point is unset or no Show_Position callback is set.
    if (Lbl_inpoint->text().isEmpty() || Lbl_outpoint->text().isEmpty() || !Show_Position) {
      Non_dependant::Beep();
      return;
    }
    // toInt gives 0 for text that is no number; in 500 and out 300 returns silently, and equal
    // points pass.
    const int32_t in = Lbl_inpoint->text().toInt();
    const int32_t out = Lbl_outpoint->text().toInt();
    if (in > out) return;
    // The folder chosen last, else the one the heats were opened from.
    QString start = folder_;
    // "N/A" counts as no folder, so the dialog then starts with an empty start.
    if (start.isEmpty() && kv::Station().Last_Open_Folder() != QLatin1String("N/A"))
      start = kv::Station().Last_Open_Folder();
    const QString folder =
        kv::Dialogs().FolderName(QStringLiteral("Folder for the exported pictures"), start);
    if (folder.isEmpty()) return;
    if (!QFileInfo(folder).isDir()) {
      kv::MsgBox(QStringLiteral("Can't find the folder ") + folder + u'!', kv::vbOKOnly);
      return;
    }
    // Kept only once it proved to be a folder, so the next dialog starts there and the report
    // names it.
    folder_ = folder;
    const QString heat = Heat ? Heat() : QString();
    // Pictures of an earlier export of the same heat are replaced only when
    // the official says so.
    if (QFileInfo::exists(folder + u'/' + Frame_Export::File_Name(heat, in)) ||
        QFileInfo::exists(folder + u'/' + Frame_Export::File_Name(heat, out))) {
      // Only the first and last pictures' file names are checked; No is the default button, so
      // Enter does not replace.
      const int answer =
          kv::MsgBox(QStringLiteral("Pictures of this heat exist already in ") + folder +
                         QStringLiteral(".\r\nReplace them?"),
                     kv::vbYesNo | kv::vbQuestion | kv::vbDefaultButton2, QStringLiteral("Export"));
      if (answer != kv::vbYes) return;
    }
    // Set before Start so a second click stops; Export_Finished sets "Export" again.
    Cmd_export->setText(QStringLiteral("Stop"));
    export_.Start(in, out, folder, heat, Show_Position);
  });
}

// E.g. written 120 and stopped gives "120 pictures written to" the folder plus the stopped line;
// any error adds its line and turns the icon to an exclamation.
void Frm_export::Export_Finished(int written, bool stopped, const QString& error) {
  Cmd_export->setText(QStringLiteral("Export"));
  QString text = QString::number(written) + QStringLiteral(" pictures written to ") + folder_;
  if (stopped) text += QStringLiteral("\r\nThe export was stopped.");
  if (!error.isEmpty()) text += QStringLiteral("\r\nThe export ended early: ") + error;
  kv::MsgBox(text, error.isEmpty() ? kv::vbInformation : kv::vbExclamation,
             QStringLiteral("Export"));
  emit Focus_Wanted();
}
