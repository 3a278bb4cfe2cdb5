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
void Widen_For_Title(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int bar = metrics.height() + 8;
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * bar;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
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
    bool ok = false;
    QString text =
        QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, default_text, &ok);
    if (!ok) return std::nullopt;
    return text;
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
