// The pictures the replay display and the frame draws give at chosen
// positions, held as checksums of the straightforward drawing road (decode
// into the frame picture, field picture, turned picture, one-to-one copy or
// nearest-pixel stretch). Any faster road must give the very same pixels,
// and must leave the frame, field and turned pictures as that road does.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_codec.h"
#include "imaging/pixel_map.h"
#include "replay/slider_picture.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kFrames = 6;

// Every pixel tells its place and its frame, so a pixel taken from a
// neighbouring row, column or frame changes the checksum.
void Paint(cDIBSection& pic, int frame) {
  const int w = pic.Width(), h = pic.Height();
  for (int y = 0; y < h; ++y) {
    uint8_t* row = pic.DIBSectionBitsPtr() + int64_t(h - 1 - y) * pic.BytesPerScanLine();
    for (int x = 0; x < w; ++x) {
      uint32_t v = uint32_t(x * 73856093) ^ uint32_t(y * 19349663) ^ uint32_t(frame * 83492791);
      v = (v ^ (v >> 13)) * 0x5bd1e995u;
      row[3 * x + 0] = uint8_t(x * 255 / w / 2 + (v & 0x7F));
      row[3 * x + 1] = uint8_t(y * 255 / h / 2 + ((v >> 8) & 0x7F));
      row[3 * x + 2] = uint8_t(frame * 40 + ((v >> 16) & 0x3F));
    }
  }
}

uint64_t Fnv(uint64_t h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// Rows from the top, only the pixel bytes.
uint64_t Sum(uint64_t h, const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    h = Fnv(h, image.constScanLine(y), size_t(image.width()) * 3);
  return h;
}
uint64_t Sum(uint64_t h, const cDIBSection* pic) {
  if (!pic || !pic->DIBSectionBitsPtr()) return Fnv(h, nullptr, 0) * 31;
  for (int y = 0; y < pic->Height(); ++y)
    h = Fnv(h, pic->DIBSectionBitsPtr() + int64_t(pic->Height() - 1 - y) * pic->BytesPerScanLine(),
            size_t(pic->Width()) * 3);
  return h;
}

enum class Kind { kPlain, kTurned };

struct Heat {
  Kind kind;
  int width, height;  // as stored; the header may say otherwise
};

// Written the capture window's way: a fresh header, then direct appends.
bool Write_Heat(const QString& path, const Heat& s, int first_picture = 1) {
  const int header_h = s.height;
  cls_VideoFile_handler v;
  v.File_name(path);
  if (!v.Create_File()) return false;
  v.Cropped_X(s.width);
  v.Cropped_Y(header_h);
  v.RGB_interlaced(true);
  v.RGB_Rotated(s.kind == Kind::kTurned);
  v.Create_QD3_header();
  v.Set_JPG_Maxsize(s.width * s.height * 3);
  v.Write_XML_Header();
  v.Position_at_End();
  mIntelJPEGLibrary codec;
  cDIBSection pic;
  pic.Create(s.width, s.height);
  std::vector<uint8_t> jpeg(size_t(s.width) * s.height * 3);
  for (int n = 1; n <= kFrames; ++n) {
    Paint(pic, first_picture - 1 + n);
    int32_t size = int32_t(jpeg.size());
    codec.Save_JPG_To_Memory(pic, jpeg.data(), size, 90);
    if (!v.Append_Compressed_RGB_Frame(36000000 + 40 * n, 5000 + 40 * n, 40, 90, size, jpeg.data(),
                                       n))
      return false;
  }
  v.Close_File();
  return true;
}

struct Case {
  const char* name;
  Heat heat;
  bool field_mode;
  int box_w, box_h;  // the replay picture box
  uint64_t window;   // every window picture of the walk, in turn
  uint64_t kept;     // frame, field and turned pictures after the walk
};

// Fields forward, back, a jump and a return; frames likewise. Position 0
// and a position past the last frame are part of the walk.
const std::vector<int> kFieldWalk = {1, 2, 3, 4, 3, 2, 9, 10, 11, 0, 1, 12, 13};
const std::vector<int> kFrameWalk = {1, 2, 3, 2, 5, 6, 7, 1};

class StepPictures : public ::testing::TestWithParam<Case> {
 protected:
  kvtest::TempDataFolder data_;
  kvtest::FakeDialogs dialogs_;
  QTemporaryDir dir_;
};

TEST_P(StepPictures, WindowAndKeptPicturesAreAsRecorded) {
  const Case& c = GetParam();
  const QString path = dir_.path() + QStringLiteral("/walk.qd3");
  ASSERT_TRUE(Write_Heat(path, c.heat));
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  // The window passes the picture as shown: exchanged for a turned file.
  const bool turned = c.heat.kind == Kind::kTurned;
  const int shown_w = turned ? file.Height() : file.Width();
  const int shown_h = turned ? file.Width() : file.Height();
  QImage window(c.box_w, c.box_h, QImage::Format_BGR888);
  window.fill(Qt::black);
  kv::DeviceContext box(&window, false);
  Replay_Scale::Slider_Picture picture;
  uint64_t h = 0xcbf29ce484222325ull;
  for (int position : c.field_mode ? kFieldWalk : kFrameWalk) {
    picture.Draw(file, c.field_mode, position, box, shown_w, shown_h);
    h = Sum(h, window);
  }
  uint64_t kept = Sum(0xcbf29ce484222325ull, file.Frame_Picture());
  kept = Sum(kept, file.Field_Picture());
  kept = Sum(kept, file.Rotated_Picture());
  EXPECT_EQ(h, c.window) << std::hex << "window 0x" << h;
  EXPECT_EQ(kept, c.kept) << std::hex << "kept 0x" << kept;
  EXPECT_TRUE(dialogs_.messages.empty());
}

// 62 pixels make padded rows; the turned crop is taller than wide, with
// rows that turn into the same bytes (44 x 76 and 76 x 44).
const Heat kPlain{Kind::kPlain, 62, 46};
const Heat kTurned{Kind::kTurned, 44, 76};
// Frames larger than their header's picture are refused as damaged records
// (the damaged-heat tests cover them), so they have no pictures to compare.

INSTANTIATE_TEST_SUITE_P(
    Walks, StepPictures,
    ::testing::Values(
        Case{"FieldsOneToOne", kPlain, true, 62, 46, 0x8170e1214b31d1ddull, 0x739f30e42dd873c1ull},
        Case{"FieldsSmaller", kPlain, true, 57, 42, 0xa6e39d1eef83635full, 0x739f30e42dd873c1ull},
        Case{"FieldsLarger", kPlain, true, 93, 69, 0x49b6faa8abc66f16ull, 0x739f30e42dd873c1ull},
        Case{"FieldsWiderLower", kPlain, true, 80, 40, 0xaf1507f8168acde6ull,
             0x739f30e42dd873c1ull},
        Case{"FramesOneToOne", kPlain, false, 62, 46, 0xd53abd9cd46c1bbfull, 0x23d46ea96b45c52ull},
        Case{"FramesSmaller", kPlain, false, 57, 42, 0x8ffcc0298a0b6744ull, 0x23d46ea96b45c52ull},
        Case{"FramesLarger", kPlain, false, 93, 69, 0x4816ea4e815ffad7ull, 0x23d46ea96b45c52ull},
        Case{"TurnedFieldsOneToOne", kTurned, true, 76, 44, 0x9752d26ebd60a75dull,
             0xe66dba268a02ab30ull},
        Case{"TurnedFieldsSmaller", kTurned, true, 70, 40, 0xb4af1ad3fc9c8433ull,
             0xe66dba268a02ab30ull},
        Case{"TurnedFieldsWiderLower", kTurned, true, 90, 33, 0x5dd20ba481a12efcull,
             0xe66dba268a02ab30ull},
        Case{"TurnedFramesOneToOne", kTurned, false, 76, 44, 0xe14cb2085a8b2d64ull,
             0x68ea491744fff3c3ull},
        Case{"TurnedFramesSmaller", kTurned, false, 70, 40, 0x2d23d7f95638e4d7ull,
             0x68ea491744fff3c3ull}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The frame draws of the file object itself, into boxes that are bottom-up
// pictures: one-to-one, and of another size.
TEST(FramePictures, DrawsIntoPictureBoxesAreAsRecorded) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  QTemporaryDir dir;
  struct Draw {
    Heat heat;
    int box_w, box_h;
    uint64_t sum;
  };
  const Draw draws[] = {
      {kPlain, 62, 46, 0x156747af0415ae3dull},
      {kPlain, 70, 50, 0x3e7f3034e3d6d8e5ull},
      {kTurned, 76, 44, 0xb35d8e381833f985ull},
  };
  int n = 0;
  for (const Draw& d : draws) {
    const QString path = dir.path() + QStringLiteral("/d%1.qd3").arg(++n);
    ASSERT_TRUE(Write_Heat(path, d.heat));
    cls_VideoFile_handler file;
    file.File_name(path);
    file.Open_RGB_File();
    ASSERT_TRUE(file.File_open());
    cDIBSection box;
    box.Create(d.box_w, d.box_h);
    uint64_t h = 0xcbf29ce484222325ull;
    for (int frame : {3, 1, 1, 6, 2}) {
      file.Draw_RGB_frame(frame, *box.hDC());
      h = Sum(h, &box);
      h = Sum(h, file.Frame_Picture());
    }
    for (int field : {5, 6, 2, 11}) {
      file.Draw_RGB_Field(field, *box.hDC());
      h = Sum(h, &box);
      h = Sum(h, file.Field_Picture());
    }
    h = Sum(h, file.Rotated_Picture());
    EXPECT_EQ(h, d.sum) << std::hex << "draw " << n << ": 0x" << h;
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

// ---- The roads a field takes, against the straightforward pictures ----

// What the straightforward road shows: picture p (as Write_Heat paints it)
// encoded and decoded, and a field of it rebuilt to full height.
class Reference {
 public:
  explicit Reference(const Heat& heat) : heat_(heat) {}
  const cDIBSection& Frame(int picture) {
    cDIBSection& f = frames_[picture];
    if (!f.DIBSectionBitsPtr()) {
      cDIBSection pic;
      pic.Create(heat_.width, heat_.height);
      Paint(pic, picture);
      std::vector<uint8_t> jpeg(size_t(heat_.width) * heat_.height * 3);
      int32_t size = int32_t(jpeg.size());
      codec_.Save_JPG_To_Memory(pic, jpeg.data(), size, 90);
      codec_.Load_JPG_From_Memory(f, jpeg.data(), size);
    }
    return f;
  }
  // Field f (from 1) of the heat whose frame n is picture first - 1 + n.
  const cDIBSection& Field(int field, int first = 1) {
    const int frame = std::max(1, field / 2 + field % 2);
    cDIBSection& out = fields_[{first - 1 + frame, field % 2}];
    if (!out.DIBSectionBitsPtr()) {
      const cDIBSection& f = Frame(first - 1 + frame);
      out.Create(f.Width(), f.Height());
      image_ops::deinterlaceFrame2(f.Bits(), out.Bits(), f.Width(), f.Height(),
                                   field % 2 != 0 ? 2 : 1);
    }
    return out;
  }

 private:
  Heat heat_;
  mIntelJPEGLibrary codec_;
  std::map<int, cDIBSection> frames_;
  std::map<std::pair<int, int>, cDIBSection> fields_;
};

uint64_t Sum(const cDIBSection& pic) {
  return Sum(0xcbf29ce484222325ull, &pic);
}

// The picture stretched nearest-pixel over w x h, as the window shows it.
uint64_t Stretched_Sum(const cDIBSection& pic, int w, int h) {
  QImage out(w, h, QImage::Format_BGR888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const kv::ColorRef c = pic.hDC()->GetPixel(pixel_map::Nearest(x, w, pic.Width()),
                                                 pixel_map::Nearest(y, h, pic.Height()));
      uint8_t* px = out.scanLine(y) + 3 * x;
      px[0] = uint8_t(c >> 16);
      px[1] = uint8_t(c >> 8);
      px[2] = uint8_t(c);
    }
  return Sum(0xcbf29ce484222325ull, out);
}

class FieldRoads : public ::testing::TestWithParam<bool> {
 protected:
  // One step of the window: the picture at `position`, in field or frame mode.
  void Show(cls_VideoFile_handler& file, bool field_mode, int position) {
    picture_.Draw(file, field_mode, position, box_, file.Width(), file.Height());
  }
  bool One_To_One() const { return GetParam(); }
  uint64_t Window() const { return Sum(0xcbf29ce484222325ull, window_); }
  uint64_t As_Shown(const cDIBSection& pic) const {
    return One_To_One() ? Sum(pic) : Stretched_Sum(pic, window_.width(), window_.height());
  }
  QString Path(const char* name) const { return dir_.path() + u'/' + QLatin1String(name); }

  kvtest::TempDataFolder data_;
  kvtest::FakeDialogs dialogs_;
  QTemporaryDir dir_;
  // One to one (fields after a jump are decoded straight into it), or a
  // lower window (every field drawn from the decoded frame).
  QImage window_ = QImage(GetParam() ? 62 : 57, GetParam() ? 46 : 42, QImage::Format_BGR888);
  kv::DeviceContext box_{&window_, false};
  Replay_Scale::Slider_Picture picture_;
  Reference ref_{kPlain};
};

// Jumps, steps to the other field of the frame, mode changes and looks at
// the pictures in between: the window, the field picture and the frame
// picture are at every point those of the straightforward road, and the
// field picture is the field shown last even after whole frames.
TEST_P(FieldRoads, EveryRoadShowsTheFieldOfItsFrame) {
  ASSERT_TRUE(Write_Heat(Path("a.qd3"), kPlain));
  cls_VideoFile_handler file;
  file.File_name(Path("a.qd3"));
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  struct Step {
    bool field_mode;
    int position;
    bool look;  // at the field and frame pictures afterwards
  } steps[] = {
      {true, 7, false},  {true, 8, false},   // a jump, then the frame's other field
      {true, 3, true},   {true, 11, false},  // jumps, looked at and not
      {false, 6, false},                     // the same frame whole
      {true, 1, false},  {false, 1, true},  {true, 2, true},  // a field, its frame, the other
      {true, 9, false},  {true, 5, true},                     // one field never made over another
      {true, 9, false},  {false, 2, true},  // a field never made, then another frame
      {true, 10, true},  {true, 12, false}, {true, 11, true},  // back one field
  };
  int last_field = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.field_mode ? "field " : "frame ") << s.position);
    Show(file, s.field_mode, s.position);
    if (s.field_mode) last_field = s.position;
    const int frame = s.field_mode ? s.position / 2 + s.position % 2 : s.position;
    EXPECT_EQ(Window(), As_Shown(s.field_mode ? ref_.Field(s.position) : ref_.Frame(frame)));
    if (!s.look) continue;
    EXPECT_EQ(Sum(*file.Field_Picture()), Sum(ref_.Field(last_field)));
    EXPECT_EQ(Sum(*file.Frame_Picture()), Sum(ref_.Frame(frame)));
    // Looking again changes nothing.
    EXPECT_EQ(Sum(*file.Field_Picture()), Sum(ref_.Field(last_field)));
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Another file of the same size opened over one whose field was never
// made: its fields are its own, at the same positions, and the old field
// stays the field picture until a field of the new file is drawn.
TEST_P(FieldRoads, AnotherFileShowsItsOwnFields) {
  ASSERT_TRUE(Write_Heat(Path("a.qd3"), kPlain));
  ASSERT_TRUE(Write_Heat(Path("b.qd3"), kPlain, 21));
  cls_VideoFile_handler file;
  file.File_name(Path("a.qd3"));
  file.Open_RGB_File();
  Show(file, true, 7);
  Show(file, true, 3);
  file.File_name(Path("b.qd3"));
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  EXPECT_EQ(Sum(*file.Field_Picture()), Sum(ref_.Field(3)));
  for (int field : {3, 4, 7, 8}) {
    SCOPED_TRACE(field);
    Show(file, true, field);
    EXPECT_EQ(Window(), As_Shown(ref_.Field(field, 21)));
  }
  EXPECT_EQ(Sum(*file.Field_Picture()), Sum(ref_.Field(8, 21)));
  EXPECT_EQ(Sum(*file.Frame_Picture()), Sum(ref_.Frame(24)));
}

// A record whose mark is damaged shows the corrupted-frame picture in
// both its fields, whichever road they take, never the frame before it;
// the frames around it show their own.
TEST_P(FieldRoads, ADamagedRecordNeverShowsTheFrameBefore) {
  const QString path = Path("d.qd3");
  ASSERT_TRUE(Write_Heat(path, kPlain));
  cls_VideoFile_handler probe;
  probe.File_name(path);
  probe.Open_RGB_File();
  const int64_t record = probe.Read_RGB_Sample_size();
  probe.Close_File();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(kv::qd3::kHeaderSize + 2 * record));  // frame 3
  ASSERT_EQ(f.write("RGBX", 4), 4);
  f.close();
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  for (int field : {4, 5, 6, 1, 6, 5, 7}) {
    SCOPED_TRACE(field);
    Show(file, true, field);
    if (field == 5 || field == 6) {
      for (int other = 1; other <= 2 * kFrames; ++other)
        EXPECT_NE(Window(), As_Shown(ref_.Field(other))) << other;
      EXPECT_EQ(Window(), As_Shown(*file.Field_Picture()));
      EXPECT_EQ(file.NonInt_HDC()->GetPixel(61, 45), 0xFF0000u);  // blue: corrupted
    } else {
      EXPECT_EQ(Window(), As_Shown(ref_.Field(field)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, FieldRoads, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OneToOne" : "Lower");
                         });

}  // namespace
