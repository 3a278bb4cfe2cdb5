/*
 * Parses the operator's "W*H" crop text into a CropSize, checking that each part is a small whole
 * number and that the crop fits the camera frame, upright or turned. Try_Parse_Crop does all the
 * checking. Parse_Crop turns its failure into a raised type-mismatch error, and Accept_Custom_Crop
 * turns it into a message box.
 */
#include "core/crop_size.h"

#include <QStringList>

#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

// Accepts up to five ASCII digits after trimming, with a value in 1..32767 so it fits int16_t;
// "+5", "-5", "1.5" and "100000" are refused.
std::optional<int16_t> Whole(const QString& part) {
  const QString t = part.trimmed();
  if (t.isEmpty() || t.size() > 5) return std::nullopt;
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
  const int v = t.toInt();
  if (v < 1 || v > 32767) return std::nullopt;
  return static_cast<int16_t>(v);
}

}  // namespace

std::optional<CropSize> Try_Parse_Crop(const QString& text, QString* why) {
  // A text with no "*", or with two, splits into a part count other than 2, so w and h stay empty
  // and the same message covers it.
  const QStringList parts = text.split(u'*');
  std::optional<int16_t> w, h;
  if (parts.size() == 2) {
    w = Whole(parts[0]);
    h = Whole(parts[1]);
  }
  if (!w || !h) {
    if (why)
      *why = QStringLiteral("Crop size \"") + text +
             QStringLiteral("\" is not width*height in whole pixels, for example 440*1080.");
    return std::nullopt;
  }
  const CropSize crop{*w, *h};
  // For example, 440*1080 stays upright (440 by 1080) and fits; 1080*1920 is turned to 1920 by
  // 1080 and fits; 1920*1200 is turned to 1200 by 1920 and is refused.
  if (crop.CameraX() > kCameraWidth || crop.CameraY() > kCameraHeight) {
    if (why)
      *why = QStringLiteral("Crop size \"") + text +
             QStringLiteral("\" does not fit the camera picture of 1920*1080 (1080*1920 turned).");
    return std::nullopt;
  }
  return crop;
}

CropSize Parse_Crop(const QString& text) {
  QString why;
  const auto crop = Try_Parse_Crop(text, &why);
  if (!crop) vb::Raise(vb::kTypeMismatch, why);
  return *crop;
}

std::optional<QString> Accept_Custom_Crop(const QString& answer) {
  const QString text = answer.trimmed();
  QString why;
  // The trimmed text is returned as typed, so " 440 * 1080 " comes back as "440 * 1080" with its
  // inner spaces.
  if (Try_Parse_Crop(text, &why)) return text;
  MsgBox(why, vbExclamation, QStringLiteral("Custom crop size"));
  return std::nullopt;
}

}  // namespace kv
