#include "coreui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <vector>

namespace kv {
namespace {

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
