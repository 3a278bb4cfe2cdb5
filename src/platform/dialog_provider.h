#pragma once
// Every message box, question, input box and file or folder dialog goes through
// one DialogProvider, so tests can script the answers.
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

// A message box's style is one number, the sum of a button set, an icon and
// a default button (vbYesNo + vbQuestion + vbDefaultButton2).
enum MsgStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton1 = 0,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};

enum MsgResult : int {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7
};

class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // Returns one of MsgResult.
  virtual int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {}) = 0;
  // nullopt when the operator cancels.
  virtual std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                          const QString& default_text) = 0;
  // Empty text when cancelled. The filter uses Qt's "Name (*.ext)" form, ";;" separated.
  virtual QString OpenFileName(const QString& title, const QString& dir, const QString& filter) = 0;
  virtual QString SaveFileName(const QString& title, const QString& dir, const QString& filter) = 0;
  virtual QString FolderName(const QString& title, const QString& dir) = 0;
};

// The provider in use: a test's own, else the default. The program's default
// is the desktop's dialogs (installed at start by the window layer); without
// one, messages go to the error output and are answered as if cancelled.
DialogProvider& Dialogs();
// Installs a provider (not owned); nullptr restores the default one.
void SetDialogs(DialogProvider* provider);
// Replaces the default provider and returns the one it replaced; test
// programs install one that never blocks, so a message nobody expected
// cannot hang a test.
DialogProvider* SetDefaultDialogs(DialogProvider* provider);

// Shorthand for the common case.
inline int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {}) {
  return Dialogs().MsgBox(text, style, title);
}

}  // namespace kv
