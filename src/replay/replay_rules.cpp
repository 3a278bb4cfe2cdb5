/*
 * These are window-free helpers for the replay window. Each takes plain values and returns a
 * scale, a label, a slider range, a parsed or printed form position, a monitor index or a key
 * number. Parse_Form_Place raises on malformed input instead of returning nothing.
 */
#include "replay/replay_rules.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace Replay_Rules {

double Picture_Scale_For(int32_t inner_height, int32_t video_height) {
  // Inner height 540 for a 1080-line video gives 0.5. A zero video height gives 1.
  if (video_height <= 0 || inner_height >= video_height) return 1.0;
  return double(inner_height) / double(video_height);
}

QString Scale_Text(double scale) {
  // The small addition matters because 0.29 times 100 lands just below 29; without it, that would
  // print 28% instead of 29%.
  return QString::number(int32_t(std::floor(scale * 100.0 + 1e-9))) + QStringLiteral("%");
}

QString Frame_Size_Text(int32_t width, int32_t height, bool rotated) {
  QString text = QString::number(width) + u'*' + QString::number(height);
  if (rotated) text += u'R';
  return text;
}

QString File_Size_Text(int16_t segments, int64_t size_bytes) {
  // 3 segments and 1,572,864 bytes give 1.5 in the locale's separator. 2,097,152 bytes give
  // exactly 2, shown as "3/2 MB" with no decimals.
  const double mb = vb::RoundHalfEven(double(size_bytes) / 1048576.0 * 10.0) / 10.0;
  // Whole megabytes show without decimals, as a plain number conversion does.
  const QString size =
      mb == std::floor(mb) ? QString::number(int64_t(mb)) : QLocale::system().toString(mb, 'f', 1);
  return QString::number(segments) + u'/' + size + QStringLiteral(" MB");
}

Slider_Range Slider_Range_For(const Frame_Timebase& timebase, int32_t frames_in_use,
                              int32_t header_frames, int32_t slider_minimum) {
  Slider_Range r;
  if (timebase.By_Field()) {
    const int32_t fields = timebase.Pictures(frames_in_use);
    // By field, the range changes only when the field count passes the slider's minimum; otherwise
    // the caller keeps the old range and label.
    if (fields > slider_minimum) {
      r.changed = true;
      r.maximum = fields;
      r.label = QStringLiteral("Video field");
    }
  } else {
    r.changed = true;
    r.maximum = header_frames;
    r.label = QStringLiteral("Video frame");
  }
  return r;
}

float X_Stretch_From_Caption(const QString& caption) {
  const qsizetype slash = caption.indexOf(u'/');
  // Without a slash, the whole caption is read; "1/3" gives 3, which is then held to 2.
  const float v = float(vb::Val(slash >= 0 ? caption.mid(slash + 1) : caption));
  return v > 2.0f ? 2.0f : v;
}

std::optional<Form_Place> Parse_Form_Place(const QString& text) {
  if (text == QStringLiteral("N/A")) return std::nullopt;
  const QStringList parts = text.split(u',');
  // Fewer than three values raise; values past the third are ignored.
  if (parts.size() < 3) vb::Raise(vb::kSubscript);
  // Each value is floored before conversion to a whole number, so a fraction never rounds up.
  auto whole = [](const QString& t) { return vb::CLng(std::floor(vb::CDbl(t))); };
  return Form_Place{whole(parts[0]), whole(parts[1]), whole(parts[2])};
}

QString Form_Place_Text(const Form_Place& place) {
  return QString::number(place.top) + u',' + QString::number(place.left) + u',' +
         QString::number(place.height);
}

int Monitor_Holding(const QRect& window, const QList<QRect>& monitors) {
  int best = -1;
  int64_t best_area = 0;
  for (int i = 0; i < monitors.size(); ++i) {
    const QRect common = window.intersected(monitors[i]);
    const int64_t area = int64_t(common.width()) * common.height();
    // Equal overlaps keep the earlier monitor, and a window that touches no monitor leaves -1.
    if (!common.isEmpty() && area > best_area) {
      best = i;
      best_area = area;
    }
  }
  return best;
}

QString Sizes_Text(const Window_Sizes& s) {
  const QString crlf = QStringLiteral("\r\n");
  auto n = [](int v) { return QString::number(v); };
  // The outer window height fills two of the seven lines.
  return QStringLiteral("Picture_large.ScaleWidth/Picture_large.ScaleHeight= ") +
         n(s.picture_inner.width()) + u'/' + n(s.picture_inner.height()) + crlf +
         QStringLiteral("Picture_large.Width/Picture_large.Height= ") + n(s.picture_outer.width()) +
         u'/' + n(s.picture_outer.height()) + crlf + QStringLiteral("Frm_kanot_2.ScaleHeight= ") +
         n(s.window_inner.height()) + crlf + QStringLiteral("Frm_kanot_2.Scalewidth= ") +
         n(s.window_inner.width()) + crlf + QStringLiteral("Frm_kanot_2.height= ") +
         n(s.window_outer_height) + crlf +
         QStringLiteral("Frm_kanot_2.Height / Screen.TwipsPerPixelY = ") +
         n(s.window_outer_height) + crlf +
         QStringLiteral("Screen.Height / Screen.TwipsPerPixelY = ") + n(s.screen_height);
}

QString Command_Line_File(const QString& command_line) {
  QString path = command_line.trimmed();
  // Quotes come off only when they stand at both ends. A lone quote character or a quote on one
  // side only stays.
  if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
    path = path.mid(1, path.size() - 2);
  return path;
}

QString Version_Text(const QString& version, const QString& build_date) {
  return version + QStringLiteral(".EXE cd: ") + build_date;
}

}  // namespace Replay_Rules

int16_t Replay_Rules::Key_Number(int vk) {
  if (vk >= 48 && vk <= 57) return int16_t(vk - 48);
  if (vk >= 96 && vk <= 105) return int16_t(vk - 96);
  // Virtual keys 121 to 123 give 10 to 12, so 122 gives 11.
  if (vk >= 121 && vk <= 123) return int16_t(vk - 111);
  return -1;
}
