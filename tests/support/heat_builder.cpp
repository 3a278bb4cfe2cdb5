/*
 * Builds heat files for tests and benchmarks. Painters fill a 24-bit picture for frame n, Jpeg
 * encodes it, and the stamp functions derive each frame's tick, delta, time of day, event count
 * and quality from a Heat. Write encodes the distinct pictures first to size the record room, then
 * opens a Writer, which creates the file and header through the video file handler and appends
 * every frame. Header_Bytes and Record_Bytes lay out raw pieces for files the handler would not
 * write.
 */
#include "support/heat_builder.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/vb.h"
#include "imaging/device_context.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "videofile/frame_timebase.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace kvheat {

namespace {

// Row y from the top of a bottom-up picture.
uint8_t* Row(cDIBSection& dib, int y) {
  // For a height of 64, top row 0 is stored row 63.
  return dib.DIBSectionBitsPtr() +
         static_cast<size_t>(dib.Height() - 1 - y) * dib.BytesPerScanLine();
}

double Period(const Heat& heat) {
  // A rate of 0 falls back to 40 ms; 25 fps gives 40.0 and 50 fps 20.0.
  return heat.fps > 0 ? 1000.0 / heat.fps : 40.0;
}

}  // namespace

// ---------------------------------------------------------------- pictures

Painter Flat(int32_t colour) {
  return [colour](cDIBSection& dib, int) { dib.Fill_with_RGB(colour); };
}

int Frame_Grey(int frame) {
  // Cycles over six greys: frame 1 is 70, frame 5 is 230, frame 6 is 30 again.
  return 30 + 40 * (frame % 6);
}

Painter Grey_Per_Frame() {
  return [](cDIBSection& dib, int frame) {
    const int g = Frame_Grey(frame);
    dib.Fill_with_RGB(g + 256 * g + 65536 * g);
  };
}

uint8_t Even_Grey(int frame) {
  // Even-row greys stay within 20 to 79, below every odd-row grey (170 to 249), so the two fields
  // cannot be mistaken for each other.
  return static_cast<uint8_t>(20 + (frame * 7) % 60);
}

uint8_t Odd_Grey(int frame) {
  return static_cast<uint8_t>(170 + (frame * 11) % 80);
}

Painter Grey_Rows() {
  return [](cDIBSection& dib, int frame) {
    const int w = dib.Width(), h = dib.Height();
    for (int y = 0; y < h; ++y)
      std::memset(Row(dib, y), y % 2 == 0 ? Even_Grey(frame) : Odd_Grey(frame),
                  static_cast<size_t>(w) * 3);
    // The corner mark is clipped when the picture is smaller than 8 x 8 and overwrites both greys.
    for (int y = 0; y < std::min(8, h); ++y) std::memset(Row(dib, y), 255, std::min(8, w) * 3u);
  };
}

uint32_t Band_Colour(int band) {
  // Band 17 gives red 16 (17 mod 16 times 16) and green 50 (17 / 16 times 50).
  return uint32_t((band % 16) * 16) | (uint32_t((band / 16) * 50) << 8);
}

int Band_Of(uint32_t colour) {
  const int red = int(colour & 0xFF), green = int((colour >> 8) & 0xFF);
  // Each channel is rounded to its nearest step so small codec errors still map back: red 20,
  // green 48 gives 1 + 16 * 1 = 17.
  return (red + 8) / 16 + 16 * ((green + 25) / 50);
}

Painter Bands() {
  return [](cDIBSection& dib, int) {
    for (int y = 0; y < dib.Height(); ++y)
      for (int x = 0; x < dib.Width(); ++x) dib.hDC()->SetPixelV(x, y, Band_Colour(y / 16));
  };
}

Painter Finish_Scene() {
  return [](cDIBSection& dib, int frame) {
    const int w = dib.Width(), h = dib.Height();
    // Seeding from the frame number makes a frame's noise repeat exactly between runs.
    uint32_t seed = 0x9E3779B9u ^ static_cast<uint32_t>(frame);
    for (int y = 0; y < h; ++y) {
      uint8_t* row = Row(dib, y);
      // Lanes are h / 9 + 1 rows tall (8 for a height of 64); the first three rows of each lane
      // carry the rope, drawn in 12-pixel dashes.
      const bool rope = (y % (h / 9 + 1)) < 3;
      for (int x = 0; x < w; ++x) {
        // The top four bits of the stepped seed give noise from -8 to 7.
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 28) - 8;
        const double wave = 18 * std::sin(x * 0.05 + y * 0.11 + frame * 0.3);
        int b = 140 + static_cast<int>(wave) + noise, g = 110 + static_cast<int>(wave / 2) + noise,
            r = 60 + noise;
        if (rope && (x / 12) % 2 == 0) r = 230, g = 200, b = 40;
        // One boat per lane, moving with the frame number.
        const int lane = y / (h / 9 + 1);
        // The boat moves 6 pixels a frame and wraps over w + 200, so it enters from 100 pixels
        // left of the picture; lane 0 at frame 0 starts at -100.
        const int bx = (lane * 97 + frame * 6) % (w + 200) - 100;
        const int by = lane * (h / 9 + 1) + (h / 18);
        if (std::abs(y - by) < h / 60 + 2 && x > bx && x < bx + w / 3) r = 240, g = 240, b = 235;
        // A taller block a sixth of the way along the hull marks each boat, its green rising by 20
        // per lane.
        if (std::abs(y - by) < h / 25 && std::abs(x - (bx + w / 6)) < w / 40 + 2)
          r = 200, g = 30 + lane * 20, b = 30;
        // Bytes go blue, green, red in each pixel.
        row[x * 3 + 0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
        row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      }
    }
  };
}

Painter Crossing_Boats(std::vector<Boat> boats, int goal_x, uint32_t water, bool interlaced) {
  return [boats, goal_x, water, interlaced](cDIBSection& dib, int frame) {
    dib.Fill_with_RGB(static_cast<int32_t>(water));
    kv::DeviceContext* dc = dib.hDC();
    for (int y = 0; y < dib.Height(); ++y) {
      // Odd rows (from the top, 0-based) are the frame's first field.
      const int field = interlaced ? 2 * frame - (y % 2 == 1 ? 1 : 0) : frame;
      for (const Boat& b : boats) {
        if (y < b.top || y > b.bottom) continue;
        // At goal_field the bow is at goal_x + 2; with speed 4 it was at goal_x - 2 one field
        // earlier.
        const int bow = goal_x + 2 + (field - b.goal_field) * b.speed;
        dc->FillSpan(y, bow - b.length, bow, b.colour);
      }
    }
  };
}

std::vector<uint8_t> Jpeg(const cDIBSection& picture, int quality) {
  mIntelJPEGLibrary codec;
  // The buffer allows the raw 3 bytes a pixel plus 10000; size goes in as that capacity and is
  // then used as the encoded length.
  std::vector<uint8_t> out(static_cast<size_t>(picture.Width()) * picture.Height() * 3 + 10000);
  int32_t size = static_cast<int32_t>(out.size());
  // An empty result marks a failed encode, which Write checks for.
  if (!codec.Save_JPG_To_Memory(picture, out.data(), size, quality)) return {};
  out.resize(static_cast<size_t>(size));
  return out;
}

std::vector<uint8_t> Frame_Jpeg(const Heat& heat, int n) {
  cDIBSection picture;
  picture.Create(heat.width, heat.height);
  heat.paint(picture, n);
  return Jpeg(picture, heat.jpeg_quality);
}

// ---------------------------------------------------------------- stamps

Heat Benchmark_Heat(int frames, int32_t width, int32_t height, int16_t fps) {
  Heat h;
  h.width = width;
  h.height = height;
  h.frames = frames;
  h.fps = fps;
  // Frame 1's tick is one period, so frame n lands at n periods: 50 fps gives 20, 40, 60 ms.
  h.first_mill = static_cast<int32_t>(vb::RoundHalfEven(Period(h)));
  h.quality = 80;
  h.initial_quality = 80;
  h.jpeg_quality = 80;
  // Frames 25 to 49 all paint frame 25's scene, and frames 1 to 24 paint scene 0.
  h.paint = [](cDIBSection& dib, int frame) { Finish_Scene()(dib, frame - frame % 25); };
  return h;
}

int Frames(const Heat& heat) {
  // Explicit ticks override the frames count.
  return heat.mills.empty() ? heat.frames : static_cast<int>(heat.mills.size());
}

int32_t Mill_Of(const Heat& heat, int n) {
  if (!heat.mills.empty()) return heat.mills[static_cast<size_t>(n - 1)];
  // Each tick is rounded from frame 1's rather than accumulated, so fractional periods do not
  // drift: at 30 fps frame 4 is first_mill + 100.
  return heat.first_mill + static_cast<int32_t>(vb::RoundHalfEven((n - 1) * Period(heat)));
}

int32_t Delta_Of(const Heat& heat, int n) {
  // Frame 1 has no predecessor, so its delta is one rounded period.
  if (n <= 1) return static_cast<int32_t>(vb::RoundHalfEven(Period(heat)));
  return Mill_Of(heat, n) - Mill_Of(heat, n - 1);
}

int32_t Local_Of(const Heat& heat, int n) {
  // Frame 3 of a default 25 fps heat is 36000000 + 80.
  return heat.first_local + (Mill_Of(heat, n) - Mill_Of(heat, 1));
}

int32_t Events_Of(const Heat& heat, int n) {
  if (!heat.events.empty()) return heat.events[static_cast<size_t>(n - 1)];
  return heat.first_event + n - 1;
}

int16_t Quality_Of(const Heat& heat, int n) {
  const auto i = static_cast<size_t>(n - 1);
  // Frames past the end of qualities fall back to quality.
  return i < heat.qualities.size() ? heat.qualities[i] : heat.quality;
}

bool Interlaced(const Heat& heat) {
  // Unset interlace is decided by the timebase from the rate.
  return heat.interlaced.value_or(Frame_Timebase::Capture_Interlaced(heat.fps));
}

// ---------------------------------------------------------------- the capture road

bool Create(cls_VideoFile_handler& file, const QString& path, const Heat& heat) {
  // Stops at the first failed step; the header step's result is the result.
  file.File_name(path);
  if (!file.Create_File()) return false;
  file.Cropped_X(heat.width);
  file.Cropped_Y(heat.height);
  file.RGB_interlaced(Interlaced(heat));
  file.RGB_Rotated(Truth(heat.rotated));
  file.Initial_Quality(heat.initial_quality);
  return file.Create_QD3_header();
}

Writer::Writer(const QString& path, const Heat& heat, int32_t room)
    : heat_(heat), room_(room), file_(std::make_unique<cls_VideoFile_handler>()) {
  QFile::remove(path);
  // If Create fails, ok_ stays false and every Append returns false.
  if (!Create(*file_, path, heat_)) return;
  cls_VideoFile_handler& v = *file_;
  // The rate goes in now rather than at the segment's end, so that a heat
  // without frames holds it too.
  if (heat_.fps != 0) v.Measured_fps(heat_.fps);
  if (heat_.start_mill) v.Start_PC_mill(1, *heat_.start_mill);
  if (heat_.start_events) v.Start_HDMI_events(1, *heat_.start_events);
  if (heat_.header) heat_.header(v);
  // The room set here is the figure Record_Size adds the per-record overhead to.
  v.Set_JPG_Maxsize(room_);
  v.Write_XML_Header();
  v.Position_at_End();
  // ok_ holds whether the file is still open after positioning at its end.
  ok_ = v.File_open();
}

Writer::~Writer() {
  // The file is closed even when a caller returns early, as on Write's failure paths.
  Finish();
}

bool Writer::Append(int n, const uint8_t* jpeg, int32_t size) {
  // The stamps all come from the heat by frame number.
  return ok_ && file_->Append_Compressed_RGB_Frame(Local_Of(heat_, n), Mill_Of(heat_, n),
                                                   Delta_Of(heat_, n), Quality_Of(heat_, n), size,
                                                   jpeg, Events_Of(heat_, n));
}

void Writer::Finish() {
  file_->Close_File();
}

int32_t Writer::Record_Size() const {
  return room_ + kv::qd3::kRecordOverhead;
}

bool Write(const QString& path, const Heat& heat) {
  const int frames = Frames(heat);
  // With distinct 3 and 10 frames only three JPEGs are encoded, and frame 4 reuses picture 1.
  const int pictures = heat.distinct > 0 ? std::min(heat.distinct, frames) : frames;
  std::vector<std::vector<uint8_t>> jpegs;
  size_t largest = 0;
  for (int p = 1; p <= pictures; ++p) {
    jpegs.push_back(Frame_Jpeg(heat, p));
    if (jpegs.back().empty()) return false;
    largest = std::max(largest, jpegs.back().size());
  }
  // Without a set room, the largest JPEG plus 1000 bytes sizes every record, so every picture
  // fits.
  Writer writer(path, heat, heat.room > 0 ? heat.room : static_cast<int32_t>(largest) + 1000);
  if (!writer.Ok()) return false;
  for (int n = 1; n <= frames; ++n) {
    const auto& j = jpegs[static_cast<size_t>((n - 1) % pictures)];
    if (!writer.Append(n, j.data(), static_cast<int32_t>(j.size()))) return false;
  }
  writer.Finish();
  return true;
}

// ---------------------------------------------------------------- bytes

QByteArray Header_Bytes(const std::function<void(Cls_XML_header&)>& setup) {
  Cls_XML_header h;
  h.rgb(true);
  h.Create_Header();
  h.RGB_X(48);
  h.RGB_Y(64);
  h.RGB_fourcc(QStringLiteral("IJL"));
  h.RGB_JPEG_codec(QStringLiteral("Intel"));
  h.RGB_JPEG_Quality(QStringLiteral("90"));
  h.RGB_interlaced(false);
  h.RGB_Rotated(false);
  h.Hdr_spare1(QStringLiteral("0"));
  h.RGB_fps(QStringLiteral("25"));
  if (setup) setup(h);
  // Only the first kHeaderSize bytes of the built header are copied.
  const auto header = kv::qd3::Build_File_Header(h.XML_bytes());
  return QByteArray(reinterpret_cast<const char*>(header.data()), kv::qd3::kHeaderSize);
}

QByteArray Record_Bytes(int32_t room, int32_t mill, const QByteArray& jpeg,
                        const std::function<void(QD3SampleRecord&)>& change) {
  QD3SampleRecord r;
  // The area is sized first so Area() has room bytes to copy into.
  r.Size_Area(room);
  r.Capture_Mill = mill;
  r.Capture_Delta = 40;
  r.Capture_Local = 36000000 + mill;
  r.Quality = 90;
  r.JPEG_Size = static_cast<int32_t>(jpeg.size());
  // At tick 4000 the event counter is 100.
  r.HDMI_Events = mill / 40;
  // A JPEG larger than room is cut to room bytes while JPEG_Size still records its full length.
  std::memcpy(r.Area(), jpeg.constData(),
              static_cast<size_t>(std::min<qsizetype>(jpeg.size(), room)));
  // change runs after the defaults, so it can override any field before serialisation.
  if (change) change(r);
  return QByteArray(reinterpret_cast<const char*>(r.Serialise()), r.Record_Size());
}

bool Write_Bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A short write counts as failure, as does a failed open.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace kvheat
