#pragma once
// The one way tests and benchmarks make heat files. A heat is described
// (size, frames, measured rate, interlace, capture ticks, pictures, header
// values) and written through the capture road, the way the capture station
// writes it: new file, header, one segment of frames, close. Files a capture
// never writes (damaged, odd) are put together from the byte-level pieces
// at the end.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class cDIBSection;
class cls_VideoFile_handler;
class Cls_XML_header;
struct QD3SampleRecord;

namespace kvheat {

// Paints the picture of frame n (from 1) into a picture of the heat's size.
using Painter = std::function<void(cDIBSection&, int frame)>;

// Every frame one flat colour (red + 256 green + 65536 blue).
Painter Flat(int32_t colour);
// Every frame a flat grey of its own: Frame_Grey(n).
Painter Grey_Per_Frame();
int Frame_Grey(int frame);
// Rows alternate between two greys of the frame (even rows from the top,
// 0-based, Even_Grey), so a decoded frame and each of its fields tell which
// they are; a white 8 x 8 mark in the top-left corner shows a turn.
Painter Grey_Rows();
uint8_t Even_Grey(int frame);
uint8_t Odd_Grey(int frame);
// Bands of 16 rows, each its own colour, the same in every frame.
Painter Bands();
uint32_t Band_Colour(int band);
int Band_Of(uint32_t colour);
// A finish-line scene: water with waves, lane ropes and boats that move
// with the frame, and sensor noise; JPEG sizes and decode times are those
// of a real heat.
Painter Finish_Scene();

// A boat of one colour over the rows top to bottom, moving to the right by
// `speed` pixels a field; its bow reaches the column `goal_x` (and both
// columns beside it) at the field `goal_field`, and not a field earlier.
struct Boat {
  int top = 0;
  int bottom = 0;
  int goal_field = 1;
  uint32_t colour = 0;
  int length = 120;
  int speed = 4;
};
// Flat water with boats crossing the goal column. Fields are counted as the
// replay steps them: an interlaced frame n holds field 2n - 1 in its odd
// rows and field 2n in its even rows, each painted at its own moment (as an
// interlaced camera takes them); a progressive frame n is field n.
Painter Crossing_Boats(std::vector<Boat> boats, int goal_x, uint32_t water, bool interlaced);

struct Heat {
  int32_t width = 48;
  int32_t height = 64;
  int frames = 5;
  // The rate the capture measured, stored in the header; 0 leaves the "0"
  // of a heat whose rate was never measured. Without explicit ticks the
  // frames are this far apart (40 ms for 0).
  int16_t fps = 25;
  // Two fields per record; unset: as a capture decides from the rate.
  std::optional<bool> interlaced;
  bool rotated = false;
  int16_t initial_quality = 90;  // the header's base JPEG quality

  // Capture ticks of the frames; when given, one per frame, and they set the
  // number of frames. Empty: first_mill and then whole ms of the frame
  // period. The delta of a frame is the tick difference to the one before;
  // frame 1's is one period.
  std::vector<int32_t> mills;
  int32_t first_mill = 100000;
  // Capture event counters; empty: first_event counting up by one.
  std::vector<int32_t> events;
  int32_t first_event = 1;
  // Time of day of frame 1; later frames follow their ticks.
  int32_t first_local = 36000000;
  // JPEG quality stored with each record; empty: `quality` for all.
  std::vector<int16_t> qualities;
  int16_t quality = 90;
  // Heat 1's start in the header; unset: the header's zeros.
  std::optional<int32_t> start_mill;
  std::optional<int32_t> start_events;

  Painter paint = Grey_Rows();
  int jpeg_quality = 98;
  // Pictures repeat after this many frames (each is still its own record);
  // 0: every frame is painted.
  int distinct = 0;
  // JPEG room of a record; 0: the largest JPEG and 1000 bytes.
  int32_t room = 0;
  // Further header values (lanes, goal line, heat ID, ...), set before the
  // frames.
  std::function<void(cls_VideoFile_handler&)> header;
};

// The heat the write benchmark makes: a camera of `fps` frames a second
// (interlaced as a capture marks it), frame n taken exactly n periods after
// tick 0 and counted as event n, the heat not started (its start at tick 0,
// event 0), finish-line pictures (a new one every 25 frames).
Heat Benchmark_Heat(int frames, int32_t width, int32_t height, int16_t fps = 50);

// The number of frames, and the stamps of frame n (from 1), of a heat.
int Frames(const Heat& heat);
int32_t Mill_Of(const Heat& heat, int n);
int32_t Delta_Of(const Heat& heat, int n);
int32_t Local_Of(const Heat& heat, int n);
int32_t Events_Of(const Heat& heat, int n);
int16_t Quality_Of(const Heat& heat, int n);
bool Interlaced(const Heat& heat);

// The JPEG of a picture, and of frame n of a heat.
std::vector<uint8_t> Jpeg(const cDIBSection& picture, int quality);
std::vector<uint8_t> Frame_Jpeg(const Heat& heat, int n);

// The capture window's new heat file: name, create, crop, interlace,
// rotation and base quality, fresh header; the file is closed afterwards.
// False when the file could not be made (the handler showed why).
bool Create(cls_VideoFile_handler& file, const QString& path, const Heat& heat);

// A heat being written: the file made by Create with the heat's header
// values, open for appending one segment. For callers that time or
// interleave their appends; Write does it all.
class Writer {
 public:
  // An existing file of that name is replaced.
  Writer(const QString& path, const Heat& heat, int32_t room);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  bool Ok() const { return ok_; }
  // Appends frame n's stamps with this JPEG; false when not written.
  bool Append(int n, const uint8_t* jpeg, int32_t size);
  // Ends the segment: the header gets its counters and the file closes.
  void Finish();
  int32_t Record_Size() const;
  cls_VideoFile_handler& File() { return *file_; }

 private:
  Heat heat_;
  int32_t room_;
  std::unique_ptr<cls_VideoFile_handler> file_;
  bool ok_ = false;
};

// Writes the whole heat (an existing file is replaced); false when it was
// not written whole.
bool Write(const QString& path, const Heat& heat);

// ---- Byte-level pieces ----

// A QD3 file header holding a capture's document: 48 x 64, IJL, base
// quality 90, progressive, not turned, 25 fps; `setup` changes it further.
QByteArray Header_Bytes(const std::function<void(Cls_XML_header&)>& setup = {});
// One record of `room` JPEG bytes as it lies on disk: the tick given, the
// delta of 25 fps, the time of day 36000000 + tick, quality 90, the event
// counter tick / 40; `change` changes fields before it is laid out.
QByteArray Record_Bytes(int32_t room, int32_t mill, const QByteArray& jpeg,
                        const std::function<void(QD3SampleRecord&)>& change = {});
// Writes bytes as a whole file; false when it could not.
bool Write_Bytes(const QString& path, const QByteArray& bytes);

}  // namespace kvheat
