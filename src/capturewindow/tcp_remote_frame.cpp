/*
 * Builds the "Remote client" group box: two read-only logs refreshed from the link's
 * From_Start_Changed and To_Start_Changed signals, a CP1252-only input whose Send hands the text
 * to the link, and a status area. The checkable "Activate tcp" action drives item_tcp_Click, which
 * turns the link on or off, shows or hides the frame and emits Shown_Changed. An event filter
 * fills the input with the test text on a right click and beeps at typing into the logs. The frame
 * keeps a reference to the link, so the link must outlive it.
 */
#include "capturewindow/tcp_remote_frame.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "capturewindow/capture_names.h"
#include "capturewindow/rolling_text.h"
#include "capturewindow/tcp_link.h"
#include "core/error_trap.h"
#include "core/text_utils.h"
#include "coreui/cp1252_text_box.h"
#include "coreui/named_controls.h"

namespace kv {
namespace {

using capwin::kForm;

// The scroll bar is always shown and the height has a floor, so an empty log keeps its size and
// layout.
QPlainTextEdit* Log_Box(const QString& name) {
  auto* box = Named(new QPlainTextEdit, name);
  box->setReadOnly(true);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setMinimumHeight(110);
  return box;
}

}  // namespace

Tcp_Remote_Frame::Tcp_Remote_Frame(Tcp_Link& link, QWidget* parent)
    : QGroupBox(QStringLiteral("Remote client"), parent), link_(link) {
  setObjectName(QStringLiteral("Frame_Remote"));
  // Stack_Upright finds the three boxes by these object names; renaming one here breaks it.
  auto* from =
      Named(new QGroupBox(QStringLiteral("From Start")), QStringLiteral("Frame_from_client"));
  Text_from_client = Log_Box(QStringLiteral("Text_from_client"));
  (new QVBoxLayout(from))->addWidget(Text_from_client);

  auto* to = Named(new QGroupBox(QStringLiteral("To Start")), QStringLiteral("Frame_to_client"));
  Text_To_Client = Log_Box(QStringLiteral("Text_To_Client"));
  Text_to_send = Named(new QLineEdit, QStringLiteral("Text_to_send"));
  Text_to_send->setContextMenuPolicy(Qt::NoContextMenu);
  Accept_Cp1252_Only(Text_to_send, QStringLiteral("a message to the start PC"));
  Command_send = Named(new QPushButton(QStringLiteral("Send")), QStringLiteral("Command_send"));
  auto* to_layout = new QGridLayout(to);
  to_layout->addWidget(Text_To_Client, 0, 0, 1, 2);
  to_layout->addWidget(Text_to_send, 1, 0);
  to_layout->addWidget(Command_send, 1, 1);

  auto* status =
      Named(new QGroupBox(QStringLiteral("TCP Status")), QStringLiteral("Frame_TCP_status"));
  Label_tcp_status = Named(new QLabel, QStringLiteral("Label_tcp_status"));
  Label_local_ip = Named(new QLabel, QStringLiteral("Label_local_ip"));
  Label_notice = Named(new QLabel, QStringLiteral("Label_tcp_notice"));
  Label_notice->setWordWrap(true);
  auto* status_layout = new QGridLayout(status);
  status_layout->addWidget(
      Named(new QLabel(QStringLiteral("WinSock status")), QStringLiteral("Label_winsock_status")),
      0, 0);
  status_layout->addWidget(Label_tcp_status, 0, 1);
  status_layout->addWidget(
      Named(new QLabel(QStringLiteral("Local IP address")), QStringLiteral("Label_addr")), 1, 0);
  status_layout->addWidget(Label_local_ip, 1, 1);
  status_layout->addWidget(Label_notice, 2, 0, 1, 2);

  auto* layout = new QGridLayout(this);
  layout->addWidget(from, 0, 0);
  layout->addWidget(to, 0, 1);
  layout->addWidget(status, 1, 0, 1, 2);

  // All three widgets go through eventFilter below; the filter tells them apart by pointer.
  for (QWidget* w : {static_cast<QWidget*>(Text_from_client), static_cast<QWidget*>(Text_To_Client),
                     static_cast<QWidget*>(Text_to_send)})
    w->installEventFilter(this);

  item_tcp_ = new QAction(QStringLiteral("Activate tcp"), this);
  item_tcp_->setObjectName(QStringLiteral("item_tcp"));
  item_tcp_->setCheckable(true);
  connect(item_tcp_, &QAction::triggered, this, &Tcp_Remote_Frame::item_tcp_Click);
  connect(Command_send, &QPushButton::clicked, this, [this] {
    Trap(OfSub(QStringLiteral("Command_send_Click"), kForm),
         [&] { link_.Send_Typed_Text(Text_to_send->text()); });
  });
  connect(&link_, &Tcp_Link::From_Start_Changed, this, [this] {
    // Nothing is shown while the link has no lines to give.
    if (link_.Lines_From_Start()) Display_Lines(*link_.Lines_From_Start(), Text_from_client);
  });
  connect(&link_, &Tcp_Link::To_Start_Changed, this, [this] {
    if (link_.Lines_To_Start()) Display_Lines(*link_.Lines_To_Start(), Text_To_Client);
  });
  connect(&link_, &Tcp_Link::State_Changed, this, &Tcp_Remote_Frame::Update_TCP_Status);
  // One notice at a time, in place: a refused command never stacks boxes.
  connect(&link_, &Tcp_Link::Notice, Label_notice, &QLabel::setText);
  hide();
}

void Tcp_Remote_Frame::item_tcp_Click(bool checked) {
  Trap(OfSub(QStringLiteral("item_tcp_Click"), kForm), [&] {
    // Set_Activated reports whether the link is listening. On a failed activation it is turned off
    // again and the item left unchecked.
    const bool listening = link_.Set_Activated(checked);
    if (checked && !listening) {
      // The failure has been reported; the item does not claim a live link.
      link_.Set_Activated(false);
      checked = false;
    }
    // Set here as well because Deactivate reaches this without the action being toggled, and
    // checked may have been turned back to false.
    item_tcp_->setChecked(checked);
    setVisible(checked);
    if (checked) {
      Label_local_ip->setText(link_.Local_IP());
      // The logs start empty at activation; so does the notice.
      Label_notice->clear();
    }
    // Must follow setChecked: Update_TCP_Status writes the state only while the item is checked.
    Update_TCP_Status();
    emit Shown_Changed(checked);
  });
}

void Tcp_Remote_Frame::Stack_Upright(bool upright) {
  // Assumes the layout is the QGridLayout made in the constructor.
  auto* grid = static_cast<QGridLayout*>(layout());
  auto* from = findChild<QGroupBox*>(QStringLiteral("Frame_from_client"));
  auto* to = findChild<QGroupBox*>(QStringLiteral("Frame_to_client"));
  auto* status = findChild<QGroupBox*>(QStringLiteral("Frame_TCP_status"));
  // The boxes are taken out and put back. Upright: From at (0,0), To at (1,0), status at (2,0) in
  // one column. Otherwise: To at (0,1) and status at (1,0) across both columns.
  for (QWidget* box : {from, to, status}) grid->removeWidget(box);
  grid->addWidget(from, 0, 0);
  grid->addWidget(to, upright ? 1 : 0, upright ? 0 : 1);
  grid->addWidget(status, upright ? 2 : 1, 0, 1, upright ? 1 : 2);
}

void Tcp_Remote_Frame::Update_TCP_Status() {
  // While inactive, the label keeps its last text.
  if (item_tcp_->isChecked())
    Label_tcp_status->setText(Non_dependant::Winsock_State_Text(link_.State()));
}

bool Tcp_Remote_Frame::eventFilter(QObject* watched, QEvent* event) {
  // Consumed, so the press changes only the text; the input's context menu is already turned off.
  if (watched == Text_to_send && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    Text_to_send->setText(QLatin1String(kTcpTestText));
    return true;
  }
  if ((watched == Text_from_client || watched == Text_To_Client) &&
      event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
    QApplication::beep();  // the logs are not for typing into
    return true;
  }
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace kv
