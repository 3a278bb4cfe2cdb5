#include "platform/dialog_provider.h"

#include <QDebug>

namespace kv {
namespace {

// Without a desktop's dialogs (none installed): every message is written to
// the error output and answered as if cancelled, so nothing waits for a
// person who cannot see it.
class No_Desktop_Dialogs final : public DialogProvider {
 public:
  int MsgBox(const QString& text, int style, const QString& title) override {
    qWarning().noquote() << "Message without a desktop:" << title << text;
    switch (style & 0x7) {
      case vbOKOnly:
        return vbOK;
      case vbYesNo:
        return vbNo;
      case vbAbortRetryIgnore:
        return vbAbort;
      default:
        return vbCancel;
    }
  }
  std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString FolderName(const QString&, const QString&) override { return {}; }
};

DialogProvider* g_installed = nullptr;
DialogProvider* g_default = nullptr;

}  // namespace

DialogProvider& Dialogs() {
  static No_Desktop_Dialogs none;
  if (g_installed) return *g_installed;
  return g_default ? *g_default : none;
}

DialogProvider* SetDefaultDialogs(DialogProvider* provider) {
  DialogProvider* replaced = g_default;
  g_default = provider;
  return replaced;
}

void SetDialogs(DialogProvider* provider) {
  g_installed = provider;
}

}  // namespace kv
