/*
 * Reads the auxiliary data of a standard-definition DV frame into one file-wide Decoded record,
 * g_Dv, which the accessor functions below turn into numbers and texts. DV_Header_Parse must run
 * first: it clears g_Dv, then feeds each five-byte pack of the three VAUX blocks to Vaux_Pack,
 * which dispatches on the pack's first byte, and takes the time code from the first matching pack
 * in the two subcode blocks. Accessors called before any parse, or after a parse of nullptr, see
 * the zeroed defaults. Is_DV_Frame stands apart and only checks the section types of the six
 * blocks read.
 */
#include "videofile/dv_timecode.h"

#include <cmath>
#include <cstring>

#include "core/vb.h"

namespace DV_Timecode_module {

namespace {

// The values of the last decoding.
struct Decoded {
  int16_t field_system = 0;
  int16_t aspect = 0;
  int16_t day = 0, month = 0, year = 0;
  int16_t rec_hours = 0, rec_minutes = 0, rec_seconds = 0;
  int32_t tc_hours = 0, tc_minutes = 0, tc_seconds = 0;
  int16_t tc_frames = 0;
  // Set by the first time-code pack found; it also stops the search over the second subcode block.
  bool tc_found = false;
  float aperture = 0;
  int16_t exposure_mode = 0;
  QString exposure_text;
  int16_t gain = 0;
  int16_t wb_mode = 0;
  QString wb_mode_text;
  int16_t wb = 0;
  QString wb_text;
  float shutter = 0;
  int16_t focal_length = 0;
  int16_t zoom = 0;
};
// Shared by every function of this file; each parse replaces it whole, so no value of an earlier
// frame survives into the next.
Decoded g_Dv;

// A packed decimal: tens in the masked high bits, units in the low nibble.
int16_t Bcd(uint8_t byte, uint8_t tens_mask) {
  // Example: byte 0x23 with mask 0x30 gives 2 * 10 + 3 = 23; the mask drops flag bits that share
  // the high nibble.
  return static_cast<int16_t>(((byte & tens_mask) >> 4) * 10 + (byte & 0x0F));
}

QString Two(int32_t v) {
  // Pads to two digits with a leading zero, so 7 becomes "07".
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A 32-bit float as text: up to 7 significant digits, no trailing zeros.
QString Single_Text(float v) {
  return QString::number(static_cast<double>(v), 'g', 7);
}

QString Exposure_Text(int16_t mode) {
  switch (mode) {
    case 0:
      return QStringLiteral("Fully automatic");
    case 1:
      return QStringLiteral("Gain priority");
    case 2:
      return QStringLiteral("Shutter priority");
    case 3:
      return QStringLiteral("Iris priority");
    case 4:
      return QStringLiteral("Manual");
    default:
      return QStringLiteral("No information");
  }
}

QString Wb_Mode_Text(int16_t mode) {
  switch (mode) {
    case 0:
      return QStringLiteral("auto");
    case 1:
      return QStringLiteral("Hold");
    case 2:
      return QStringLiteral("One Push");
    case 3:
      return QStringLiteral("Preset");
    case 7:
      return QStringLiteral("No Information");
    default:
      return QStringLiteral("Invalid");
  }
}

QString Wb_Text(int16_t wb) {
  switch (wb) {
    case 0:
      return QStringLiteral("Candle");
    case 1:
      return QStringLiteral("Incandescent lamp");
    case 2:
      return QStringLiteral("Incandescent lamp (low temperature)");
    case 3:
      return QStringLiteral("Incandescent lamp (high temperature)");
    case 4:
      return QStringLiteral("Sunlight");
    case 5:
      return QStringLiteral("Cloudiness");
    case 6:
      return QStringLiteral("Others");
    default:
      return QStringLiteral("No information");
  }
}

void Vaux_Pack(const uint8_t* pc) {
  Decoded& d = g_Dv;
  switch (pc[0]) {
    case 0x60:
      // Bit 0x20 of the fourth byte selects the 50-field system; otherwise 60 is taken.
      d.field_system = (pc[3] & 0x20) ? 50 : 60;
      break;
    case 0x61:
      // Any nonzero result of the two masked bits makes DV_Wide_Screen report -1.
      d.aspect = static_cast<int16_t>(pc[2] & 0x05);
      break;
    case 0x62: {
      d.day = Bcd(pc[2], 0x30);
      d.month = Bcd(pc[3], 0x10);
      const int16_t yy = Bcd(pc[4], 0xF0);
      // Two-digit years below 40 fall in the 2000s: 05 gives 2005, 95 gives 1995.
      d.year = static_cast<int16_t>(yy + (yy < 40 ? 2000 : 1900));
      break;
    }
    case 0x63:
      d.rec_seconds = Bcd(pc[2], 0x70);
      d.rec_minutes = Bcd(pc[3], 0x70);
      d.rec_hours = Bcd(pc[4], 0x30);
      break;
    case 0x70: {
      d.exposure_mode = static_cast<int16_t>(pc[2] >> 4);
      d.exposure_text = Exposure_Text(d.exposure_mode);
      d.gain = static_cast<int16_t>(pc[2] & 0x0F);
      // Six-bit iris code; the f-number is 2 to the power iris / 8, so 20 gives 2^2.5 = 5.657,
      // stored as 5.7.
      const int iris = pc[1] & 0x3F;
      // Kept to one decimal, as the camera data is shown.
      d.aperture = static_cast<float>(std::round(std::pow(2.0, iris / 8.0) * 10.0) / 10.0);
      d.wb_mode = static_cast<int16_t>(pc[3] >> 5);
      d.wb_mode_text = Wb_Mode_Text(d.wb_mode);
      d.wb = static_cast<int16_t>(pc[3] & 0x1F);
      d.wb_text = Wb_Text(d.wb);
      break;
    }
    case 0x71:
      // 0xFF marks a field with no value, so the earlier value (0 after a reset) stays and the
      // text shows "No info".
      if (pc[3] != 0xFF) d.focal_length = pc[3];
      if (pc[4] != 0xFF) d.zoom = static_cast<int16_t>((pc[4] & 0x70) >> 4);
      break;
    case 0x7F: {
      // A 15-bit speed with its low byte in pc[3]; 250 gives 15000 / 250 = 60, shown as "1/60".
      const int speed = (pc[4] & 0x7F) * 256 + pc[3];
      // A speed of 0 carries no shutter value; it never divides.
      d.shutter = speed == 0 ? 0.0f : static_cast<float>(vb::RoundHalfEven(15000.0 / speed));
      break;
    }
    default:
      break;
  }
}

bool No_Time_Code() {
  // Out-of-range fields mean the pack held no time code; hours up to 24 pass.
  return g_Dv.tc_hours > 24 || g_Dv.tc_minutes > 59 || g_Dv.tc_seconds > 59;
}

}  // namespace

void DV_Header_Parse(const uint8_t* frame) {
  g_Dv = Decoded();
  if (frame == nullptr) return;
  uint8_t block[kDecodedBytes];
  // Reads exactly kDecodedBytes, so the caller must supply that many readable bytes. The VAUX
  // blocks start at 240, 320 and 400, each giving 15 five-byte packs from 3 bytes in, hence 243 +
  // 80 * b + 5 * p.
  std::memcpy(block, frame, kDecodedBytes);
  // A later pack with the same identifier overwrites an earlier one.
  for (int b = 0; b < 3; ++b)
    for (int p = 0; p < 15; ++p) Vaux_Pack(block + 243 + 80 * b + 5 * p);
  // Only the first pack with identifier 0x13 counts; later ones in either subcode block are
  // ignored, unlike the VAUX packs, where the last wins.
  for (int b = 0; b < 2 && !g_Dv.tc_found; ++b) {
    for (int s = 0; s < 6; ++s) {
      // Six 8-byte slots per subcode block, the first pack starting 6 bytes into the block at 80.
      const uint8_t* pc = block + 86 + 80 * b + 8 * s;
      if (pc[0] != 0x13) continue;
      g_Dv.tc_frames = Bcd(pc[1], 0x30);
      g_Dv.tc_seconds = Bcd(pc[2], 0x70);
      g_Dv.tc_minutes = Bcd(pc[3], 0x70);
      g_Dv.tc_hours = Bcd(pc[4], 0x30);
      g_Dv.tc_found = true;
      break;
    }
  }
}

bool Is_DV_Frame(const uint8_t* frame) {
  // The section type in the top three bits of each DIF block's first byte.
  constexpr uint8_t kSections[6] = {0, 1, 1, 2, 2, 2};
  // Needs six 80-byte blocks, 480 bytes, readable at frame.
  for (int b = 0; b < 6; ++b)
    if ((frame[80 * b] >> 5) != kSections[b]) return false;
  return true;
}

int16_t DV_System_Fields() {
  return g_Dv.field_system;
}

QString DV_Rec_Date_Time() {
  const Decoded& d = g_Dv;
  return QString::number(d.year) + u'-' + Two(d.month) + u'-' + Two(d.day) + u' ' +
         Two(d.rec_hours) + u':' + Two(d.rec_minutes) + u':' + Two(d.rec_seconds);
}

int16_t DV_Rec_Minutes() {
  return g_Dv.rec_minutes;
}

int16_t DV_Rec_Hours() {
  return g_Dv.rec_hours;
}

QString DV_Timecode_Text() {
  if (No_Time_Code()) return QStringLiteral("No information");
  return Two(g_Dv.tc_hours) + u':' + Two(g_Dv.tc_minutes) + u':' + Two(g_Dv.tc_seconds) +
         QStringLiteral(" frame: ") + QString::number(g_Dv.tc_frames);
}

int32_t DV_Timecode_Frames() {
  if (No_Time_Code()) return 0;
  // Counts at 25 frames per second: 01:00:00 frame 5 gives 3600 * 25 + 5 = 90005.
  return (g_Dv.tc_hours * 3600 + g_Dv.tc_minutes * 60 + g_Dv.tc_seconds) * 25 + g_Dv.tc_frames;
}

int16_t DV_Wide_Screen() {
  // -1 when the aspect pack left any nonzero bits, else 0, also when no such pack was seen.
  return g_Dv.aspect != 0 ? int16_t(-1) : int16_t(0);
}

QString DV_Shutter_Text() {
  // With no shutter pack the value stays 0 and the text reads "1/0".
  return QStringLiteral("1/") + Single_Text(g_Dv.shutter);
}

QString DV_White_Balance_Text() {
  return QStringLiteral("Wb mode = ") + g_Dv.wb_mode_text + QStringLiteral(" ,Wb = ") +
         g_Dv.wb_text;
}

QString DV_Aperture_Text() {
  return Single_Text(g_Dv.aperture);
}

QString DV_Exposure_Mode_Text() {
  return g_Dv.exposure_text;
}

QString DV_Gain_Text() {
  return QString::number(g_Dv.gain);
}

QString DV_Focal_Length_Text() {
  // 0 counts as absent, whether from a reset or stored from the pack.
  return g_Dv.focal_length > 0 ? QString::number(g_Dv.focal_length) : QStringLiteral("No info");
}

QString DV_Zoom_Text() {
  return g_Dv.zoom > 0 ? QString::number(g_Dv.zoom) : QStringLiteral("No info");
}

}  // namespace DV_Timecode_module
