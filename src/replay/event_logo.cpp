/*
 * Loads the logo file into a picture with a state that says why none is held, words that state for
 * the operator, and scales a picture into a box. Load checks the header's size before decoding,
 * and From_Settings only feeds Load the path stored in the settings.
 */
#include "replay/event_logo.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "core/settings_store.h"

Event_Logo Event_Logo::Load(const QString& path) {
  Event_Logo logo;
  logo.file_ = path;
  // The path is kept even when no picture is read, so Unreadable_Text can name the file.
  if (path.isEmpty() || path == QLatin1String("N/A") || !QFileInfo(path).isFile()) return logo;
  QImageReader reader(path);
  // The size the header gives is checked before anything is decoded: a
  // small file may claim a huge picture.
  logo.size_ = reader.size();
  if (logo.size_.width() > kLargest || logo.size_.height() > kLargest) {
    logo.state_ = State::Too_Large;
    return logo;
  }
  // Qt counts this limit in megabytes: a decode that would need more gives a null image, so the
  // state becomes Unreadable.
  reader.setAllocationLimit(128);
  logo.picture_ = reader.read();
  logo.state_ = logo.picture_.isNull() ? State::Unreadable : State::Loaded;
  return logo;
}

Event_Logo Event_Logo::From_Settings() {
  return Load(Non_dependant::Read_Setting(QStringLiteral("Canoe"), QStringLiteral("event_logo"),
                                          QStringLiteral("N/A")));
}

QString Event_Logo::Unreadable_Text() const {
  if (state_ == State::Too_Large)
    return QStringLiteral(
               "The event logo is %1 x %2 pixels; a logo may have at most %3 pixels "
               "either way. Choose a smaller picture:\r\n")
               .arg(size_.width())
               .arg(size_.height())
               .arg(kLargest) +
           file_;
  return QStringLiteral("The event logo could not be read as a picture:\r\n") + file_;
}

QSize Event_Logo::Fitted(QSize picture, QSize box) {
  // An empty picture or box has no scale; the result is then an empty size.
  if (picture.isEmpty() || box.isEmpty()) return {};
  // The smaller scale fits both ways: a 400 x 200 picture in a 100 x 100 box gives f = 0.25 and
  // 100 x 50, the int casts cutting any fraction.
  const double f =
      std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
  return {int(picture.width() * f), int(picture.height() * f)};
}
