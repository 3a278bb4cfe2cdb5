/*
 * Implements the scripted dialog double. Each message box is recorded, shown to the while_open
 * hook, then answered from the answers queue or by a default for its button set. Input and file
 * dialogs record their prompts and starting folders and pop scripted replies. UnexpectedDialogs
 * also prints each message to stderr before answering the same way.
 */
#include "support/fakes.h"

#include <cstdio>

namespace kvtest {

int FakeDialogs::MsgBox(const QString& text, int style, const QString& title) {
  messages.push_back({text, style, title});
  if (while_open) while_open({text, style, title});
  if (!answers.empty()) {
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  // With no scripted answer, the low three bits select the button set and its first button
  // answers, e.g. vbYesNoCancel gives vbYes.
  switch (style & 0x7) {
    case kv::vbOKCancel:
      return kv::vbOK;
    case kv::vbAbortRetryIgnore:
      return kv::vbAbort;
    case kv::vbYesNoCancel:
    case kv::vbYesNo:
      return kv::vbYes;
    case kv::vbRetryCancel:
      return kv::vbRetry;
    default:
      return kv::vbOK;
  }
}

std::optional<QString> FakeDialogs::InputBox(const QString& prompt, const QString&,
                                             const QString& default_text) {
  prompts << prompt;
  offered << default_text;
  // An empty queue accepts the offered default; a queued empty optional is returned as it stands.
  if (inputs.empty()) return default_text;
  auto v = inputs.front();
  inputs.pop_front();
  return v;
}

QString FakeDialogs::OpenFileName(const QString& title, const QString& dir, const QString&) {
  prompts << title;
  file_dirs << dir;
  // With no queued file the dialog yields an empty name; save and folder dialogs draw from this
  // same queue.
  if (files.empty()) return {};
  QString f = files.front();
  files.pop_front();
  return f;
}

QString FakeDialogs::SaveFileName(const QString& title, const QString& dir, const QString& filter) {
  return OpenFileName(title, dir, filter);
}

QString FakeDialogs::FolderName(const QString& title, const QString& dir) {
  return OpenFileName(title, dir, {});
}

int UnexpectedDialogs::MsgBox(const QString& text, int style, const QString& title) {
  std::fprintf(stderr, "[message box] %s: %s\n", qPrintable(title), qPrintable(text));
  return FakeDialogs::MsgBox(text, style, title);
}

bool FakeDialogs::Shown(const QString& fragment) const {
  for (const auto& m : messages)
    if (m.text.contains(fragment)) return true;
  return false;
}

}  // namespace kvtest
