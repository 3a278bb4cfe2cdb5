#pragma once
// Test doubles for the platform seams. Each installs itself on construction
// and restores the real service on destruction.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "platform/key_state.h"
#include "platform/sound_player.h"

namespace kvtest {

struct ShownMessage {
  QString text;
  int style = 0;
  QString title;
};

// Records every message and answers from a script (OK/first button otherwise).
class FakeDialogs : public kv::DialogProvider {
 public:
  FakeDialogs() : FakeDialogs(true) {}
  ~FakeDialogs() override {
    if (installed_) kv::SetDialogs(nullptr);
  }

  int MsgBox(const QString& text, int style, const QString& title) override;
  std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                  const QString& default_text) override;
  QString OpenFileName(const QString& title, const QString& dir, const QString& filter) override;
  QString SaveFileName(const QString& title, const QString& dir, const QString& filter) override;
  QString FolderName(const QString& title, const QString& dir) override;

  // Answers used in order; when empty, the first button of the set.
  std::deque<int> answers;
  std::deque<std::optional<QString>> inputs;
  QStringList offered;  // the text each input box offered
  std::deque<QString> files;
  QStringList file_dirs;  // the folder each file dialog started in
  std::vector<ShownMessage> messages;
  QStringList prompts;
  // Runs while each message box is open, before it is answered.
  std::function<void(const ShownMessage&)> while_open;

  bool Shown(const QString& fragment) const;
  QString Last() const { return messages.empty() ? QString() : messages.back().text; }

 protected:
  explicit FakeDialogs(bool install) : installed_(install) {
    if (install) kv::SetDialogs(this);
  }

 private:
  bool installed_;
};

// The default provider of test programs: answers like FakeDialogs and reports
// each message on stderr, without installing itself over the current one.
class UnexpectedDialogs : public FakeDialogs {
 public:
  UnexpectedDialogs() : FakeDialogs(false) {}
  int MsgBox(const QString& text, int style, const QString& title) override;
};

// A clock that moves only when told to (or when something sleeps on it).
class FakeClock : public kv::Clock {
 public:
  FakeClock() { kv::SetClock(this); }
  ~FakeClock() override { kv::SetClock(nullptr); }
  uint32_t TickMs() override { return tick; }
  uint32_t UptimeMs() override { return uptime; }
  QDateTime Now() override { return now; }
  void SleepMs(int ms) override {
    if (ms <= 0) return;
    tick += static_cast<uint32_t>(ms);
    uptime += static_cast<uint32_t>(ms);
    now = now.addMSecs(ms);
    slept += ms;
  }
  void Advance(int ms) {
    SleepMs(ms);
    slept -= ms;
  }

  std::atomic<uint32_t> tick = 1000;  // read on other threads (TickMs is safe from any)
  uint32_t uptime = 1000;
  int64_t slept = 0;
  QDateTime now = QDateTime(QDate(2020, 8, 18), QTime(15, 38, 49));
};

class FakeKeys : public kv::KeyState {
 public:
  FakeKeys() { kv::SetKeys(this); }
  ~FakeKeys() override { kv::SetKeys(nullptr); }
  bool IsDown(int vk) override { return down.count(vk) > 0; }
  uint64_t Presses() override { return presses; }
  void Press(int vk) {
    down.insert(vk);
    ++presses;
  }
  std::set<int> down;
  uint64_t presses = 0;
};

class FakeSounds : public kv::SoundPlayer {
 public:
  FakeSounds() { kv::SetSounds(this); }
  ~FakeSounds() override { kv::SetSounds(nullptr); }
  bool Play(const QByteArray& wav, bool wait) override {
    played.push_back({wav, wait});
    return true;
  }
  std::vector<std::pair<QByteArray, bool>> played;
};

}  // namespace kvtest
