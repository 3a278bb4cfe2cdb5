/*
 * Builds and runs the duplicate-entry dialog that the set-time window shows when a competitor
 * already has a time in the heat. Each button hands its work back to that window: Override to
 * Override_Result, and the two view buttons to See_Previous and See_Current, which move the replay
 * between the earlier entry's frame and the one on screen. The view buttons take turns, with
 * exactly one enabled at a time, starting with "Show earlier entry". Closing moves the replay back
 * to the current frame and resets both the buttons and the loaded mark.
 */
#include "marathon/frm_dualentry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "marathon/frm_kavelund_marathon_settime.h"
#include "marathon/marathon_names.h"

using kv::Named;

// The flags keep a title bar but no close or system buttons. settime_ is a reference; the set-time
// window makes and owns this dialog, so it outlives it.
frm_dualentry::frm_dualentry(Frm_Kavelund_Marathon_settime& settime, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settime_(settime) {
  setObjectName(kvmar::kDualEntryForm);
  setWindowTitle(QStringLiteral("Kavelund/Marathon Duplicate entry"));
  setModal(true);
  auto* root = new QVBoxLayout(this);
  Label_errormsg = Named(
      new QLabel(QStringLiteral("This Heat/Competitor has already been assigned a time!"), this),
      "Label_errormsg");
  Label_errormsg->setAlignment(Qt::AlignCenter);
  // A filled white background sets the message apart from the rest of the dialog.
  Label_errormsg->setAutoFillBackground(true);
  QPalette p = Label_errormsg->palette();
  p.setColor(QPalette::Window, Qt::white);
  Label_errormsg->setPalette(p);
  Label_errormsg->setMinimumHeight(40);
  root->addWidget(Label_errormsg);
  auto button = [this](const char* name, const char* caption, const char* tip) {
    auto* b = Named(new QPushButton(QString::fromLatin1(caption), this), name);
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    // With auto-default off, Enter does not press whichever button has focus, Override included.
    b->setAutoDefault(false);
    return b;
  };
  Override = button("Override", "Override old entry", "Replace earlier entry with this one");
  CancelButton = button("CancelButton", "Do nothing", nullptr);
  Command_show_old = button("Command_show_old", "Show earlier entry",
                            "Shows the video frame for the earlier entry");
  Command_show_current =
      button("Command_show_current", "Show current position", "Shows the current video frame");
  // It starts disabled because no earlier frame has been shown yet, so there is nothing to come
  // back from.
  Command_show_current->setEnabled(false);
  auto* choose = new QHBoxLayout();
  choose->addWidget(Override);
  choose->addWidget(CancelButton);
  root->addLayout(choose);
  auto* look = new QHBoxLayout();
  look->addWidget(Command_show_old);
  look->addWidget(Command_show_current);
  root->addLayout(look);
  connect(Override, &QPushButton::clicked, this, [this] { Override_Click(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
  connect(Command_show_old, &QPushButton::clicked, this, [this] { Command_show_old_Click(); });
  connect(Command_show_current, &QPushButton::clicked, this,
          [this] { Command_show_current_Click(); });
}

void frm_dualentry::Show_Dialog() {
  // The first showing after a load marks the dialog loaded. In marathon work, while the program is
  // not ending, it also takes away the close menu. closeEvent clears loaded_, so the next showing
  // does this again.
  if (!loaded_) {
    loaded_ = true;
    Non_dependant::Mark_Loaded(this);
    if (!g_Program.Program_Ending && (kv::Station().Marathon_Mode || g_Current_File.Marathon_File))
      Non_dependant::Remove_Close_Menu(this);
  }
  show();
  raise();
  activateWindow();
  // A key still on its way from the set-time window changes nothing.
  CancelButton->setFocus(Qt::OtherFocusReason);
}

void frm_dualentry::Override_Click() {
  settime_.Override_Result();
}

void frm_dualentry::CancelButton_Click() {
  // The dialog is hidden, not closed. closeEvent does not run, so the replay stays on whatever
  // frame it shows and the buttons keep their state.
  hide();
}

void frm_dualentry::Command_show_old_Click() {
  // See_Previous returns false when there is no earlier video file or the replay could not show
  // it; the buttons then stay as they are.
  if (!settime_.See_Previous()) return;
  Command_show_old->setEnabled(false);
  Command_show_current->setEnabled(true);
}

void frm_dualentry::Command_show_current_Click() {
  Command_show_old->setEnabled(true);
  Command_show_current->setEnabled(false);
  // The buttons switch first. See_Current does nothing when no position was saved.
  settime_.See_Current();
}

void frm_dualentry::reject() {
  // While the kv_close_blocked property is set, Esc leaves the dialog open. Otherwise it is
  // hidden, not closed, so closeEvent's reset does not run.
  if (!property("kv_close_blocked").toBool()) hide();
}

void frm_dualentry::closeEvent(QCloseEvent* event) {
  // Moves the replay back to the frame saved before the earlier entry was shown. With no saved
  // position nothing moves.
  settime_.See_Current();
  // Loaded anew next time: the buttons start over.
  loaded_ = false;
  Command_show_old->setEnabled(true);
  Command_show_current->setEnabled(false);
  event->accept();
}
