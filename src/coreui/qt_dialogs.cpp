#include "coreui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>
#include <vector>

namespace kv {
namespace {

// A box sized to its text alone is narrower than its title bar needs: the
// desktop then cuts the title to a few letters. The bar holds the title in
// the bold title font beside the window icon and the minimize, maximize and
// close buttons, each about as wide as the bar is high, with some air.
int Title_Bar_Width(const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int bar = metrics.height() + 8;
  return metrics.horizontalAdvance(title) + 6 * bar;
}

// The room goes into the box's layout: a message box sets its own fixed
// size from it each time it is shown, and an input box's layout sets the
// box's smallest size.
void Widen_For_Title(QDialog& box) {
  QLayout* layout = box.layout();
  if (!layout) return;
  auto* room = new QSpacerItem(Title_Bar_Width(box.windowTitle()), 0, QSizePolicy::Minimum,
                               QSizePolicy::Fixed);
  if (auto* grid = qobject_cast<QGridLayout*>(layout))
    grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
  else
    layout->addItem(room);
}

class QtDialogs final : public DialogProvider {
 public:
  int MsgBox(const QString& text, int style, const QString& title) override {
    QMessageBox box;
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    switch (style & 0x70) {
      case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
      case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
      case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
      case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        break;
    }
    struct B {
      QMessageBox::StandardButton q;
      int r;
    };
    std::vector<B> buttons;
    switch (style & 0x7) {
      case vbOKCancel:
        buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
        break;
      case vbAbortRetryIgnore:
        buttons = {{QMessageBox::Abort, vbAbort},
                   {QMessageBox::Retry, vbRetry},
                   {QMessageBox::Ignore, vbIgnore}};
        break;
      case vbYesNoCancel:
        buttons = {
            {QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
      case vbYesNo:
        buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
        break;
      case vbRetryCancel:
        buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
        break;
      default:
        buttons = {{QMessageBox::Ok, vbOK}};
        break;
    }
    for (const auto& b : buttons) box.addButton(b.q);
    size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].q);
    Widen_For_Title(box);
    box.exec();
    auto* clicked = box.clickedButton();
    for (const auto& b : buttons)
      if (box.button(b.q) == clicked) return b.r;
    // Escape: the cancel-like answer of the set.
    return (style & 0x7) == vbOKOnly ? vbOK : (style & 0x7) == vbYesNo ? vbNo : vbCancel;
  }

  std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                  const QString& default_text) override {
    QInputDialog box;
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(default_text);
    // An input box lays itself out when first asked for its size.
    (void)box.sizeHint();
    Widen_For_Title(box);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
  }
  QString OpenFileName(const QString& title, const QString& dir, const QString& filter) override {
    return QFileDialog::getOpenFileName(nullptr, title, dir, filter);
  }
  QString SaveFileName(const QString& title, const QString& dir, const QString& filter) override {
    return QFileDialog::getSaveFileName(nullptr, title, dir, filter);
  }
  QString FolderName(const QString& title, const QString& dir) override {
    return QFileDialog::getExistingDirectory(nullptr, title, dir);
  }
};

}  // namespace

DialogProvider& DesktopDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

DialogProvider* Install_Desktop_Dialogs() {
  return SetDefaultDialogs(&DesktopDialogs());
}

}  // namespace kv
