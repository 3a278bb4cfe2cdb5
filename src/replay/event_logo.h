#pragma once
// The event logo ([Canoe] event_logo): the picture the replay window shows
// in its logo box and the printed page head carries. A logo counts as
// loaded only when its file holds a picture this program can read.
#include <QImage>
#include <QSize>
#include <QString>

class Event_Logo {
 public:
  enum class State {
    None,        // no logo chosen, or its file is gone
    Loaded,      // the picture is read
    Unreadable,  // the file is there but holds no picture we can read
    Too_Large,   // its picture is larger than a logo can be; not read
  };

  // The most pixels a logo may have either way: far more than a page head
  // or the logo box shows, and a bound on what a damaged header can cost.
  static constexpr int kLargest = 4096;

  // Reads the logo file; "N/A" and the empty text choose none.
  static Event_Logo Load(const QString& path);
  // The logo the settings name.
  static Event_Logo From_Settings();

  State Status() const { return state_; }
  bool Loaded() const { return state_ == State::Loaded; }
  const QString& File() const { return file_; }
  const QImage& Picture() const { return picture_; }
  // What the operator is told about an unreadable or too large logo.
  QString Unreadable_Text() const;

  // The size the whole picture takes in the box, its proportions kept (the
  // box's width or height filled).
  static QSize Fitted(QSize picture, QSize box);

 private:
  State state_ = State::None;
  QString file_;
  QImage picture_;
  QSize size_;  // as the file's header gives it
};
