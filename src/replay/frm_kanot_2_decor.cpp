// Frm_kanot_2: the intro and the event logo.
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

#include "core/error_trap.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "platform/dialog_provider.h"
#include "replay/event_logo.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/intro_animation.h"

using namespace Frm_kanot_2_Parts;

void Frm_kanot_2::Run_Intro() {
  kv::Trap(kv::OfForm(QStringLiteral("Run_Intro"), kForm),
           [this] { intro_->Start(QSize(Inner_Width(), Inner_Height())); });
}

bool Frm_kanot_2::Intro_Running() const {
  return intro_->Running();
}

void Frm_kanot_2::Stop_Intro() {
  intro_->Stop();
  Picture_intro->hide();
}

namespace {

// The logo in its box, the whole picture flush with the box's top left
// corner; the box hidden without one.
void Show_Logo(QLabel& box, const Event_Logo& logo) {
  box.clear();
  if (!logo.Loaded()) {
    box.hide();
    return;
  }
  const QSize fitted = Event_Logo::Fitted(logo.Picture().size(), box.size());
  box.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  box.setPixmap(QPixmap::fromImage(
      logo.Picture().scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  box.show();
}

void Tell_Unreadable(const Event_Logo& logo) {
  kv::MsgBox(logo.Unreadable_Text(), kv::vbExclamation);
}

}  // namespace

void Frm_kanot_2::Load_logo() {
  kv::Trap(kv::OfForm(QStringLiteral("Load_logo"), kForm), [this] {
    logo_ = Event_Logo::From_Settings();
    if (logo_.Status() == Event_Logo::State::Unreadable ||
        logo_.Status() == Event_Logo::State::Too_Large)
      Tell_Unreadable(logo_);
    Show_Logo(*Picture_logo, logo_);
  });
}

void Frm_kanot_2::item_select_logo_file_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_select_logo_file_Click"), kForm), [this] {
    const QString stored = Non_dependant::Read_Setting(
        QStringLiteral("Canoe"), QStringLiteral("event_logo"), QStringLiteral("C:\\"));
    // The folder of the logo chosen last; none before the first choice.
    const QString folder = stored.contains(u'/') ? QFileInfo(stored).path() : QString();
    const QString chosen = kv::Dialogs().OpenFileName(
        QStringLiteral("Select Logo File"),
        Module_dependant::FolderExists(folder) ? folder : QString(),
        QStringLiteral("Picture file (*.jpg *.gif *.bmp *.JPG *.GIF *.BMP)"));
    // Cancel changes nothing; a picture that does not load is told once and
    // leaves the logo and its setting as they were, so neither the next
    // start nor a print meets it.
    if (chosen.isEmpty()) return;
    const Event_Logo logo = Event_Logo::Load(chosen);
    if (!logo.Loaded()) {
      Tell_Unreadable(logo);
      return;
    }
    Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("event_logo"), chosen);
    logo_ = logo;
    Show_Logo(*Picture_logo, logo_);
    Arrange_Frames();
  });
}
