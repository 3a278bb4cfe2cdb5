#include "replay/event_logo.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "core/settings_store.h"

Event_Logo Event_Logo::Load(const QString& path) {
  Event_Logo logo;
  logo.file_ = path;
  if (path.isEmpty() || path == QLatin1String("N/A") || !QFileInfo(path).isFile()) return logo;
  QImageReader reader(path);
  // A picture of absurd size in a damaged header is no reason to run out of memory.
  reader.setAllocationLimit(256);
  logo.picture_ = reader.read();
  logo.state_ = logo.picture_.isNull() ? State::Unreadable : State::Loaded;
  return logo;
}

Event_Logo Event_Logo::From_Settings() {
  return Load(Non_dependant::Read_Setting(QStringLiteral("Canoe"), QStringLiteral("event_logo"),
                                          QStringLiteral("N/A")));
}

QString Event_Logo::Unreadable_Text() const {
  return QStringLiteral("The event logo could not be read as a picture:\r\n") + file_;
}

QSize Event_Logo::Fitted(QSize picture, QSize box) {
  if (picture.isEmpty() || box.isEmpty()) return {};
  const double f =
      std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
  return {int(picture.width() * f), int(picture.height() * f)};
}
