// Frm_kanot_2: the file tools around the open road: the newest heats of the
// folder, renaming the heat shown, copying the last captured heat, heats
// dropped on the window, and the failure test.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <span>

#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "coreui/progress_form.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "platform/dialog_provider.h"
#include "replay/file_copy_job.h"
#include "replay/file_tools.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

// ---- The newest heats ----

void Frm_kanot_2::Update_Recent_Files() {
  // Asks Newest_Heats for as many names as there are entries. For example, with 5 entries and 2
  // heats, entries 0 and 1 show the heats and entries 2 to 4 are hidden with empty data.
  kv::Trap(kv::OfForm(QStringLiteral("Update_Recent_Files"), kForm), [this] {
    const QString folder = station_.Settings().Last_Open_Folder();
    const QStringList heats = Replay_File_Tools::Newest_Heats(folder, int(item_Open_Newest.size()));
    for (size_t i = 0; i < item_Open_Newest.size(); ++i) {
      QAction* entry = item_Open_Newest[i];
      const bool listed = qsizetype(i) < heats.size();
      entry->setText(listed ? heats[qsizetype(i)] : QString());
      // The entry keeps the heat's whole path: the folder may change before
      // the click.
      entry->setData(listed ? QString(folder + u'/' + heats[qsizetype(i)]) : QString());
      entry->setVisible(listed);
      // This is enabled again on each refill, because the empty case below disables entry 0.
      entry->setEnabled(true);
    }
    // With no heats, entry 0 shows the placeholder, disabled. The loop has already left its data
    // empty, so its click would open nothing.
    if (heats.isEmpty()) {
      item_Open_Newest[0]->setText(QStringLiteral("[no files]"));
      item_Open_Newest[0]->setVisible(true);
      item_Open_Newest[0]->setEnabled(false);
    }
  });
}

// The index must lie within item_Open_Newest. The path stored at the last refill is used, and
// empty data opens nothing.
void Frm_kanot_2::item_Open_Newest_Click(int index) {
  const QString path = item_Open_Newest[size_t(index)]->data().toString();
  if (!path.isEmpty()) Handle_Open_File(path);
}

// ---- Rename ----

void Frm_kanot_2::item_rename_file_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("rename_file"), kForm), [this] {
    const QString title = QStringLiteral("Name change");
    if (!File_Shown()) {
      kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
      return;
    }
    const QString current = station_.File().File_name();
    // A non-empty refusal means the name is refused. An empty target with no refusal ends quietly,
    // with the file left open.
    const Replay_File_Tools::Rename_Plan plan = Replay_File_Tools::Plan_Rename(
        current, kv::Dialogs().InputBox(QStringLiteral("New filename?"), title,
                                        Non_dependant::ParsePath(current, 0)));
    if (!plan.refusal.isEmpty()) {
      kv::MsgBox(plan.refusal + QStringLiteral("\r\nThe file keeps its name."), kv::vbExclamation,
                 title);
      return;
    }
    if (plan.target.isEmpty()) return;
    // The file is let go of before it moves, and shown again under its new name.
    item_close_Click();
    // An empty string means the move succeeded. On failure, the heat closed above is opened again
    // under its old name.
    const QString why = Replay_File_Tools::Move_Without_Replacing(current, plan.target);
    if (!why.isEmpty()) {
      kv::MsgBox(why + QStringLiteral("\r\nThe file keeps its name."), kv::vbExclamation, title);
      Handle_Open_File(current);
      return;
    }
    Module_eventlog::Log_Event(QStringLiteral(" File renamed: ") + current +
                               QStringLiteral(" -> ") + plan.target);
    // "Open last Finished heat" follows the heat to its new name.
    if (g_Capture.Last_Captured_File == current) {
      g_Capture.Last_Captured_File = plan.target;
      Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("last_captured_file"),
                                   plan.target);
    }
    Handle_Open_File(plan.target);
  });
}

// ---- Copy ----

bool Frm_kanot_2::Copying() const {
  // File_Copy returns at once while this is true, so only one copy runs at a time.
  return copy_job_->Running();
}

void Frm_kanot_2::File_Copy() {
  kv::Trap(kv::OfForm(QStringLiteral("File_Copy"), kForm), [this] {
    if (Copying()) return;
    const QString title = QStringLiteral("Test Copy");
    const QString source = g_Capture.Last_Captured_File;
    // "N/A" counts as no captured file, the same as an empty name.
    if (source.isEmpty() || source == QLatin1String("N/A") ||
        !Module_dependant::FileExists(source)) {
      kv::MsgBox(QStringLiteral("No last captured file to copy!"), kv::vbOKOnly, title);
      return;
    }
    // The folder dialog starts at the last destination chosen in this session, or at the last open
    // folder before the first copy.
    const QString start =
        copy_folder_.isEmpty() ? station_.Settings().Last_Open_Folder() : copy_folder_;
    const QString folder = kv::Dialogs().FolderName(QStringLiteral("Copy destination"), start);
    if (folder.isEmpty()) return;
    if (!Module_dependant::FolderExists(folder)) {
      kv::MsgBox(QStringLiteral("Can't find destination folder for file copy!"), kv::vbOKOnly,
                 title);
      return;
    }
    // This is remembered before the checks below, so a refused copy still sets the next starting
    // folder and the folder that Copy_Finished reports.
    copy_folder_ = folder;
    const QString target = folder + u'/' + Non_dependant::ParsePath(source, 0);
    // canonicalFilePath is empty for a file that does not exist. So only an existing target that
    // resolves to the source itself counts as the same file.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
      kv::MsgBox(QStringLiteral("The file is in that folder already!"), kv::vbOKOnly, title);
      return;
    }
    // An existing target is replaced only on Yes. The default button is the second one, No.
    if (QFileInfo::exists(target) &&
        kv::MsgBox(target + QStringLiteral("\r\nexists already. Replace it?"),
                   kv::vbYesNo | kv::vbQuestion | kv::vbDefaultButton2, title) != kv::vbYes)
      return;
    QString why;
    // On false, why holds the reason and nothing below runs. Copy_Finished enables again the
    // controls disabled below.
    if (!copy_job_->Start(source, target, &why)) {
      kv::MsgBox(QStringLiteral("Copy Failed\r\n") + why, kv::vbExclamation, title);
      return;
    }
    // Nothing else is chosen while the copy runs.
    menuBar()->setEnabled(false);
    Command_resume_capture->setEnabled(false);
    setAcceptDrops(false);
    // The progress window and its connection are made once and reused, so the progress signal
    // never reaches it twice.
    if (!copy_progress_) {
      copy_progress_ = new Frm_progress(this);
      connect(copy_job_, &File_Copy_Job::Progress, copy_progress_,
              [this](int percent) { copy_progress_->Set_Percent(int16_t(percent)); });
    }
    // The progress window is placed 33 pixels right of and below this window's frame corner.
    copy_progress_->move(frameGeometry().topLeft() + QPoint(33, 33));
    copy_progress_->Set_Caption(QStringLiteral("Copying ") + Non_dependant::ParsePath(source, 0));
    copy_progress_->show();
  });
}

// Undoes each disabling done by File_Copy. The message is shown only when the copy failed.
void Frm_kanot_2::Copy_Finished(bool copied, const QString& message) {
  menuBar()->setEnabled(true);
  Command_resume_capture->setEnabled(true);
  setAcceptDrops(true);
  if (copy_progress_) copy_progress_->hide();
  if (copied)
    kv::MsgBox(QStringLiteral("File copied to ") + copy_folder_, kv::vbInformation,
               QStringLiteral("Test Copy"));
  else
    kv::MsgBox(QStringLiteral("Copy Failed\r\n") + message, kv::vbExclamation,
               QStringLiteral("Test Copy"));
}

// ---- Dropped heats ----

void Frm_kanot_2::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted here; files that are not local are left out only at the
  // drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Frm_kanot_2::dropEvent(QDropEvent* event) {
  // The first dropped file opens; the others, and what is not a file, do not.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    Handle_Open_File(url.toLocalFile());
    return;
  }
}

// ---- The failure test ----

void Frm_kanot_2::Induce_crash() {
  kv::Trap(kv::OfForm(QStringLiteral("Induce_crash"), kForm), [] {
    // The deinterlace is handed the lines of the taller picture over the
    // pixels of the smaller one; it refuses before it reads a byte, and the
    // refusal is the failure reported.
    cDIBSection small_picture;
    cDIBSection tall_picture;
    small_picture.Create(500, 500);
    tall_picture.Create(500, 1000);
    // Each span covers its picture's whole bits: bytes per scan line times lines. That gives 500
    // lines for the frame against 1000 lines asked for below.
    const std::span<const uint8_t> frame(
        small_picture.DIBSectionBitsPtr(),
        size_t(small_picture.BytesPerScanLine()) * size_t(small_picture.Height()));
    const std::span<uint8_t> field(
        tall_picture.DIBSectionBitsPtr(),
        size_t(tall_picture.BytesPerScanLine()) * size_t(tall_picture.Height()));
    // The raise happens inside kv::Trap, so it is handled under the name "Induce_crash".
    if (!image_ops::deinterlaceFrame2(frame, field, 500, 1000, 1))
      vb::Raise(vb::kSubscript, QStringLiteral("Induced failure: the deinterlace was handed 1000 "
                                               "lines of a picture 500 lines high"));
  });
}
