// Form_Kavelund_marathon: the menus, the front office's folder and its copy,
// the results CSV file set aside, and the Debug menu of development runs.
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "coreui/named_controls.h"
#include "coreui/shutdown.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon/marathon_names.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

using kv::Named;
using kvmar::Heat_Field;
using kvmar::kRegistrationForm;

namespace {

// Builds the location that kv::Trap reports with a trapped error: the procedure's name joined to
// the registration form's name.
QString Loc(const char* proc) {
  return kv::OfForm(QString::fromLatin1(proc), kRegistrationForm);
}

// A label that answers a click.
class Click_Label : public QLabel {
 public:
  // The box frame and pointing-hand cursor show that the label can be clicked. The callback is
  // stored once and runs on every press.
  Click_Label(QWidget* parent, std::function<void()> click)
      : QLabel(parent), click_(std::move(click)) {
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The base handler runs first, then click_. Any mouse button counts, not only the left one.
    QLabel::mousePressEvent(event);
    click_();
  }

 private:
  std::function<void()> click_;
};

}  // namespace

// Each item is given its object name so it can be found by name, and its click runs the matching
// member of this window.
void Form_Kavelund_marathon::Build_Menus() {
  Menu_bar = Named(new QMenuBar(this), "Menu_bar");
  menu_form = kv::Add_Named_Menu(Menu_bar, QStringLiteral("Form"), "menu_form");
  item_create_marathon_file = kv::Add_Named_Item(menu_form, QStringLiteral("Create marathon file"),
                                                 "item_create_marathon_file", this,
                                                 [this] { item_create_marathon_file_Click(); });
  item_rename_result_file = kv::Add_Named_Item(
      menu_form, QStringLiteral("Rename marathon result file"), "item_rename_result_file", this,
      [this] { item_rename_result_file_Click(); });
  // The item is made and wired to its handler but hidden, so the Form menu does not offer it.
  item_rename_result_file->setVisible(false);
  item_copy_xml =
      kv::Add_Named_Item(menu_form, QStringLiteral("Copy recent xml file from front office"),
                         "item_copy_xml", this, [this] { Copy_XML_file(); });

  menu_debug = kv::Add_Named_Menu(Menu_bar, QStringLiteral("Debug"), "menu_debug");
  kv::Add_Named_Item(menu_debug, QStringLiteral("Fill testdata"), "item_fill_testdata", this,
                     [this] { item_fill_testdata_Click(); });
  kv::Add_Named_Item(menu_debug, QStringLiteral("Fill testtimes"), "item_fill_times", this,
                     [this] { item_fill_times_Click(); });
  kv::Add_Named_Item(menu_debug, QStringLiteral("Load data"), "item_load_data", this,
                     [this] { Load_Form_Data(); });
  kv::Add_Named_Item(menu_debug, QStringLiteral("Dump XML"), "item_dump_xml", this,
                     [this] { item_dump_xml_Click(); });
  kv::Add_Named_Item(menu_debug, QStringLiteral("End"), "item_end", this, [this] {
    // At once, without the shut-down: a development tool.
    hide();
    // Ends the event loop with code 0 straight away. The Exit item below goes through
    // Module_Kavelund::Kavelund_exit instead.
    QCoreApplication::exit(0);
  });
  Named(menu_debug->addAction(QStringLiteral("add elements")), "item_add_elements");
  kv::Add_Named_Item(menu_debug, QStringLiteral("Exit"), "item_exit", this,
                     [] { Module_Kavelund::Kavelund_exit(); });
  // The Debug menu shows only when g_Program.Compiled is false.
  menu_debug->menuAction()->setVisible(!g_Program.Compiled);
  // "Heat" with its Start and Stop is never shown.
}

// Lays out the "Front office data folder" box in two rows: the folder name across the top, and
// below it the folder's state beside the last-modified time of a copied file. A click on the name
// opens a folder chooser, and a click on the state checks the folder again.
void Form_Kavelund_marathon::Build_Front_Office() {
  Frame_Kavelund_data =
      Named(new QGroupBox(QStringLiteral("Front office data folder"), this), "Frame_Kavelund_data");
  auto* grid = new QGridLayout(Frame_Kavelund_data);
  grid->setContentsMargins(4, 2, 4, 4);
  Label_fodf =
      Named(new Click_Label(Frame_Kavelund_data, [this] { Label_fodf_Click(); }), "Label_fodf");
  Label_fodf->setText(QStringLiteral("Name of folder"));
  Label_fodf->setToolTip(QStringLiteral("Name of folder"));
  Label_fodf_status =
      Named(new Click_Label(Frame_Kavelund_data, [this] { Label_fodf_status_Click(); }),
            "Label_fodf_status");
  Label_fodf_status->setToolTip(QStringLiteral("Location of folder"));
  Label_lastmodified = Named(new QLabel(Frame_Kavelund_data), "Label_lastmodified");
  Label_lastmodified->setFrameShape(QFrame::Box);
  Label_lastmodified->setToolTip(QStringLiteral("File last modified"));
  // The name spans both columns, so it can use the width of the two labels below it.
  grid->addWidget(Label_fodf, 0, 0, 1, 2);
  grid->addWidget(Label_fodf_status, 1, 0);
  grid->addWidget(Label_lastmodified, 1, 1);
}

// ---- The front office's folder ----

void Form_Kavelund_marathon::load_FO_data_folder() {
  // Takes the folder from office_ and traces it. It shows the folder as both text and tooltip,
  // then refreshes the drive state, so the name and the state always change together.
  kv::Trap(Loc("load_FO_data_folder"), [this] {
    const QString folder = office_.Load_Folder();
    mTrace::Trace_Items({QStringLiteral("*Temp_folder = ") + folder});
    Label_fodf->setText(folder);
    Label_fodf->setToolTip(folder);
    Update_FOD_folder_Remote();
  });
}

void Form_Kavelund_marathon::Update_FOD_folder_Remote() {
  // Copy_XML_file hands this same label text to Read_Incoming and quotes it in its not-found
  // message. The label must therefore describe the present folder.
  Label_fodf_status->setText(office_.Drive_State());
}

void Form_Kavelund_marathon::Label_fodf_Click() {
  kv::Trap(Loc("Label_fodf_Click"), [this] {
    const QString chosen =
        kv::Dialogs().FolderName(QStringLiteral("Front office data folder"), office_.Folder());
    // An empty result means the chooser was cancelled and the folder stays as it was. The state is
    // refreshed either way; after a choice it is read twice, once inside load_FO_data_folder and
    // once below.
    if (!chosen.isEmpty()) {
      office_.Choose_Folder(chosen);
      load_FO_data_folder();
    }
    Update_FOD_folder_Remote();
  });
}

void Form_Kavelund_marathon::Label_fodf_status_Click() {
  kv::Trap(Loc("Label_fodf_status_Click"), [this] {
    Label_fodf_status->setText(QStringLiteral("Looking for folder...."));
    // repaint() paints the placeholder at once, so it is on screen while Drive_State works.
    // update() would only paint it after this handler returns.
    Label_fodf_status->repaint();
    Update_FOD_folder_Remote();
  });
}

// Any kind but Ok ends with a message and leaves the registration file alone. Read_Incoming judges
// the incoming file against the state text shown in the label.
void Form_Kavelund_marathon::Copy_XML_file() {
  using Incoming = kvmar::Front_Office::Incoming;
  const QString state = Label_fodf_status->text();
  const Incoming in = office_.Read_Incoming(state);
  const QString source = office_.Source_Path();
  switch (in.kind) {
    case Incoming::Not_Ready:
      kv::MsgBox(QStringLiteral("Folder not ready"));
      return;
    case Incoming::Not_Found:
      kv::MsgBox(QStringLiteral("Marathon.xml not found in folder: ") + state);
      return;
    case Incoming::Not_Registration:
      kv::MsgBox(QStringLiteral("%1 was not copied: %2.\r\nThe marathon file of this PC is "
                                "unchanged.")
                     .arg(source, in.why),
                 kv::vbExclamation);
      return;
    case Incoming::Ok:
      break;
  }
  // The modified time is shown before the question, so it stays on screen even if the operator
  // answers No.
  Label_lastmodified->setText(in.modified);
  // The operator is asked only when this PC already has a registration file; with none, the copy
  // goes ahead at once. The question names the backup, e.g. a present Marathon.xml is said to be
  // kept as Marathon.xml.bak.
  if (QFileInfo::exists(reg_.Path()) &&
      kv::MsgBox(
          QStringLiteral("Replace the marathon file of this PC with\r\n%1\r\n(last "
                         "modified %2)?\r\nThe present file is kept as %3.")
              .arg(source, in.modified, QFileInfo(reg_.Path()).fileName() + QStringLiteral(".bak")),
          kv::vbYesNo + kv::vbQuestion, QStringLiteral("Copy from front office")) != kv::vbYes)
    return;
  QString why;
  // Copy_In writes the file and Reload reads it back into reg_. The || stops at the first failure,
  // so why holds the reason from whichever step failed.
  if (!kvmar::Front_Office::Copy_In(in, reg_.Path(), &why) || !reg_.Reload(&why)) {
    kv::MsgBox(QStringLiteral("%1 was not copied: %2").arg(source, why), kv::vbCritical);
    return;
  }
  // The rows are refilled from the reloaded registration before the heat is announced, so the rows
  // and the set-time window agree.
  Load_Form_Data();
  // The set-time window times against the heat as the new file has it.
  Announce_Chosen_Heat();
  kv::MsgBox(source + QStringLiteral(" copied into this PC!"));
}

// ---- The results CSV file set aside (a menu item never shown) ----

void Form_Kavelund_marathon::item_rename_result_file_Click() {
  // The present time is passed along for the rename to use. There are three outcomes: nothing
  // found, found but not renamed (with the reason), or renamed (from and to).
  const kvmar::Csv_Rename r = kvmar::Rename_Results_CSV(results_csv_, kv::SystemClock().Now());
  if (!r.found) {
    kv::MsgBox(QStringLiteral("Found no result file to rename!"));
    return;
  }
  if (!r.renamed) {
    kv::MsgBox(QStringLiteral("%1 was not renamed: %2").arg(r.from, r.why), kv::vbExclamation);
    return;
  }
  kv::MsgBox(QStringLiteral("Renamed: \r\n") + r.from + QStringLiteral("\r\nto : \r\n") + r.to);
}

// ---- Debug menu ----

void Form_Kavelund_marathon::item_fill_testdata_Click() {
  // Each row gets a heat ID made of its heat number plus "Test", a name with the row number, and a
  // competitor number ten times the heat number. For example, the row holding heat 12 gets
  // "12Test" and 120. Only the competitor box is then passed through its LostFocus handler.
  for (int r = 1; r <= kRows; ++r) {
    Text_heat[r]->setText(QString::number(reg_.Heat_Of_Row(r)) + QStringLiteral("Test"));
    Text_heat_name[r]->setText(QStringLiteral("Test heat ") + QString::number(r));
    Text_competitor[r]->setText(QString::number(10 * reg_.Heat_Of_Row(r)));
    Text_competitor_LostFocus(r);
  }
}

void Form_Kavelund_marathon::item_fill_times_Click() {
  const QDateTime now = kv::SystemClock().Now();
  for (int r = 1; r <= kRows; ++r) {
    // Start times are the present time plus the row number in seconds. At 10:00:00, row 1 gets
    // 10:00:01 and row 30 gets 10:00:30. Each is then handled as if the operator had left the box.
    Text_start[r]->setText(now.addSecs(r).toString(QStringLiteral("HH:mm:ss")));
    Text_start_LostFocus(r);
  }
}

void Form_Kavelund_marathon::item_dump_xml_Click() {
  // The safe save all the same: a document that did not load is not written.
  if (Save_Or_Tell(true)) kv::MsgBox(QStringLiteral("Marathon XML file saved as: ") + reg_.Path());
}
