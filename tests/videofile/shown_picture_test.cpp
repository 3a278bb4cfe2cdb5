// The picture on screen as the finish detection reads it: the field or the
// frame drawn last, turned back for a turned camera, never the other one.
#include "support/qd3_read_fixture.h"

using namespace qd3read;

namespace {

int Grey_Of(uint32_t colour) {
  return static_cast<int>(colour & 0xFF);
}

class ShownPicture : public ReadTest {
 protected:
  void Open(const kvheat::Heat& s) {
    v.File_name(Write_Heat(QStringLiteral("h.qd3"), s));
    v.Open_RGB_File();
    ASSERT_TRUE(v.File_open());
  }
  static kvheat::Heat Interlaced() {
    kvheat::Heat s = Read_Heat();
    s.interlaced = true;
    return s;
  }
  cls_VideoFile_handler v;
};

TEST_F(ShownPicture, ReadsTheFieldOrTheFrameThatWasDrawnLast) {
  Open(Interlaced());
  // Of the video's size: fields are drawn without the field picture made.
  QImage image(48, 64, QImage::Format_BGR888);
  kv::DeviceContext box(&image, false);
  EXPECT_EQ(v.Get_Shown_Pixel(20, 20), kv::kInvalidColor) << "nothing shown yet";
  // Field 1 repeats the odd rows, field 2 the even ones.
  v.Draw_RGB_Field(1, box);
  for (int y : {20, 21}) EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(20, y)), Odd_Grey(1), 8) << y;
  v.Draw_RGB_Field(2, box);
  for (int y : {20, 21}) EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(20, y)), Even_Grey(1), 8) << y;
  // A whole frame shows both rows of its own frame, whatever field came before.
  v.Draw_RGB_frame(3, box);
  EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(20, 20)), Even_Grey(3), 8);
  EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(20, 21)), Odd_Grey(3), 8);
  EXPECT_NEAR(Grey_Of(v.Get_Field_Pixel(20, 21)), Even_Grey(1), 8) << "the field picture is old";
  EXPECT_EQ(v.Get_Shown_Pixel(48, 10), kv::kInvalidColor);
  EXPECT_EQ(v.Get_Shown_Pixel(-1, 10), kv::kInvalidColor);
  EXPECT_EQ(v.Get_Shown_Pixel(10, 64), kv::kInvalidColor);
}

TEST_F(ShownPicture, FramesShownSmallerThanTheVideoAreReadInVideoPixels) {
  Open(Read_Heat());
  cDIBSection box;
  box.Create(24, 32);
  for (int n : {2, 4}) {
    v.Draw_RGB_frame_Stretched(n, *box.hDC(), 48, 64);
    EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(30, 40)), Even_Grey(n), 8) << n;
    EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(30, 41)), Odd_Grey(n), 8) << n;
  }
}

TEST_F(ShownPicture, KeptColumnsOfAFrameDrawnStraightAreTheFramesNotWhatIsDrawnOverIt) {
  Open(Read_Heat());
  QImage image(48, 64, QImage::Format_BGR888);
  kv::DeviceContext box(&image, false);
  v.Keep_Shown_Columns(19, 21);
  for (int n : {2, 3}) {
    v.Draw_RGB_frame(n, box);
    // The overlay goes over the box afterwards, the goal line first.
    for (int y = 0; y < 64; ++y) box.SetPixelV(20, y, 0x0000FF);
    for (int x : {19, 20, 21, 30}) {
      EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(int16_t(x), 40)), Even_Grey(n), 8) << n << "," << x;
      EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(int16_t(x), 41)), Odd_Grey(n), 8) << n << "," << x;
    }
  }
  // Columns beyond a narrower box are not kept.
  v.Keep_Shown_Columns(40, 60);
  v.Draw_RGB_frame(4, box);
  EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(47, 41)), Odd_Grey(4), 8);
  EXPECT_EQ(v.Get_Shown_Pixel(48, 41), kv::kInvalidColor);
}

TEST_F(ShownPicture, AFieldDrawnStraightIsReadAsShownKeptOrNotAndMarked) {
  Open(Interlaced());
  QImage image(48, 64, QImage::Format_BGR888);
  kv::DeviceContext box(&image, false);
  v.Keep_Shown_Columns(19, 21);
  // Jumps: each field is decoded straight into the box, its frame later.
  for (int field : {5, 2, 7}) {
    v.Draw_RGB_Field(field, box);
    for (int y = 0; y < 64; ++y) box.SetPixelV(20, y, 0x0000FF);
    const int frame = (field + 1) / 2;
    const int grey = field % 2 != 0 ? Odd_Grey(frame) : Even_Grey(frame);
    for (int x : {20, 30})
      for (int y : {40, 41})
        EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(int16_t(x), int16_t(y))), grey, 8)
            << field << "," << x << "," << y;
  }
  // A mark goes into the field shown and is read back from it.
  v.Let_Shown_Pixel(20, 40, 0x00FFFF);
  EXPECT_EQ(v.Get_Shown_Pixel(20, 40), 0x00FFFFu);
  EXPECT_NEAR(Grey_Of(v.Get_Shown_Pixel(20, 41)), Odd_Grey(4), 8);
}

TEST_F(ShownPicture, ATurnedCameraIsReadAndMarkedAsShown) {
  kvheat::Heat s = Interlaced();
  s.rotated = true;
  Open(s);
  cDIBSection box;
  box.Create(64, 48);
  // The white mark of the top-left corner is shown at the top right.
  v.Draw_RGB_Field(1, *box.hDC());
  EXPECT_GT(Grey_Of(v.Get_Shown_Pixel(60, 3)), 240);
  EXPECT_LT(Grey_Of(v.Get_Shown_Pixel(3, 3)), 200);
  EXPECT_EQ(v.Get_Shown_Pixel(10, 50), kv::kInvalidColor) << "48 high when turned";
  v.Draw_RGB_frame(2, *box.hDC());
  EXPECT_GT(Grey_Of(v.Get_Shown_Pixel(60, 3)), 240);
  // A mark stays when the picture is drawn again.
  v.Let_Shown_Pixel(30, 20, 0x00FFFF);
  EXPECT_EQ(v.Get_Shown_Pixel(30, 20), 0x00FFFFu);
  box.Fill_with_RGB(0);
  v.Draw_Shown_Picture(*box.hDC());
  EXPECT_EQ(box.hDC()->GetPixel(30, 20), 0x00FFFFu);
}

}  // namespace
