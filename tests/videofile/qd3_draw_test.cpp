// Drawing frames and fields of heat files into a box, turned or not.
#include "support/qd3_read_fixture.h"

using namespace qd3read;

// Draws frames and fields of heat files with cls_VideoFile_handler into cDIBSection boxes. The
// checks cover the pixels, the frame and field the handler reports as displayed, and the effective
// player time. Open writes a heat from Read_Heat settings, opens it and requires it open;
// Interlaced turns those settings into an interlaced heat. The handler keeps a decoded whole
// picture (NonInt_HDC), a field picture (DEint_HDC, Field_Picture) and a turned picture
// (Rotated_HDC), which the checks read directly. Size mismatches are expected in the report and
// the event log once per file, with no dialog.
class QD3DrawTest : public ReadTest {
 protected:
  void Open(cls_VideoFile_handler& v, const kvheat::Heat& s, const char* name = "h.qd3") {
    v.File_name(Write_Heat(QString::fromLatin1(name), s));
    v.Open_RGB_File();
    ASSERT_TRUE(v.File_open());
  }
  static kvheat::Heat Interlaced() {
    kvheat::Heat s = Read_Heat();
    s.interlaced = true;
    return s;
  }
};

TEST_F(QD3DrawTest, FieldsShowTheirRowsAndShareOneDecode) {
  cls_VideoFile_handler v;
  Open(v, Interlaced());
  cDIBSection box;
  box.Create(48, 64);
  int refreshed = 0;
  // The callback given is called once by this draw.
  v.Draw_RGB_Field(1, *box.hDC(), [&] { ++refreshed; });
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(v.QD3_Displayed_Frame(), 1);
  EXPECT_EQ(v.QD3_Displayed_Field(), 1);
  // Field 1 is built from the odd picture rows, field 2 from the even ones.
  for (int y : {20, 21, 40, 41}) EXPECT_NEAR(Grey(box.hDC(), 20, y), Odd_Grey(1), 8) << y;
  // The mark set in the whole picture survives drawing field 2, which shows both fields of frame 1
  // come from one decode.
  v.NonInt_HDC()->SetPixelV(30, 30, 0x00FF00);
  v.Draw_RGB_Field(2, *box.hDC());
  EXPECT_EQ(v.NonInt_HDC()->GetPixel(30, 30), 0x00FF00u) << "the frame was decoded again";
  for (int y : {20, 21, 40, 41}) EXPECT_NEAR(Grey(box.hDC(), 20, y), Even_Grey(1), 8) << y;
  EXPECT_EQ(v.QD3_Displayed_Field(), 2);
  // Field 2 gives 20 and field 3, the first of frame 2, gives 40: 20 per field after field 1.
  EXPECT_FLOAT_EQ(v.Player_Effective_Time(), 20);
  v.Draw_RGB_Field(3, *box.hDC());
  EXPECT_EQ(v.QD3_Displayed_Frame(), 2);
  EXPECT_EQ(v.QD3_Displayed_Field(), 1);
  // xCurrent follows the field number, 3, while the displayed frame is 2.
  EXPECT_EQ(v.xCurrent(), 3);
  EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(2));
  EXPECT_NEAR(Grey(box.hDC(), 20, 20), Odd_Grey(2), 8);
  EXPECT_FLOAT_EQ(v.Player_Effective_Time(), 40);
}

TEST_F(QD3DrawTest, FieldZeroIsTheSecondFieldOfFrameOne) {
  cls_VideoFile_handler v;
  Open(v, Interlaced());
  cDIBSection box;
  box.Create(48, 64);
  // Field 0 is drawn as frame 1's second field, yet the displayed frame reads 0 while
  // Current_Frame is 1.
  v.Draw_RGB_Field(0, *box.hDC());
  EXPECT_FALSE(g_Current_File.RGB_Read_Error);
  EXPECT_EQ(v.QD3_Displayed_Frame(), 0);
  EXPECT_EQ(v.QD3_Displayed_Field(), 2);
  EXPECT_EQ(v.Current_Frame(), 1);
  EXPECT_NEAR(Grey(box.hDC(), 20, 21), Even_Grey(1), 8);
}

TEST_F(QD3DrawTest, WholeFrameIsStretchedOverTheBoxAndFieldPixelsStay) {
  cls_VideoFile_handler v;
  Open(v, Interlaced());
  cDIBSection small, big;
  small.Create(48, 64);
  big.Create(96, 128);
  v.Draw_RGB_Field(2, *small.hDC());
  v.Draw_RGB_frame(3, *big.hDC());
  // A whole-frame draw sets the displayed field to 99.
  EXPECT_EQ(v.QD3_Displayed_Field(), 99);
  EXPECT_EQ(v.QD3_Displayed_Frame(), 3);
  // Frame 3 starts at field 5, so the time is 4 * 20 = 80.
  EXPECT_FLOAT_EQ(v.Player_Effective_Time(), 80);
  // The 96 x 128 box is twice the 48 x 64 picture, so box pixel (2, 2) comes from picture pixel
  // (1, 1).
  EXPECT_EQ(Grey(big.hDC(), 2, 2), Grey(v.NonInt_HDC(), 1, 1));
  EXPECT_NEAR(Grey(big.hDC(), 60, 80), Even_Grey(3), 8);
  // Pixel access works on the field picture, which still holds field 2.
  EXPECT_NEAR(static_cast<int>(v.Get_Field_Pixel(20, 21) & 0xFF), Even_Grey(1), 8);
  // Let_Field_Pixel writes into the field picture that DEint_HDC exposes.
  v.Let_Field_Pixel(5, 5, 0x0000FF);
  EXPECT_EQ(v.DEint_HDC()->GetPixel(5, 5), 0x0000FFu);
}

TEST_F(QD3DrawTest, TurnedCameraDrawsTurned) {
  kvheat::Heat s = Interlaced();
  s.rotated = true;
  cls_VideoFile_handler v;
  Open(v, s);
  cDIBSection box;
  // The box is 64 x 48, the 48 x 64 picture turned.
  box.Create(64, 48);
  v.Draw_RGB_frame(1, *box.hDC());
  EXPECT_TRUE(dialogs_.messages.empty());
  // The white mark of the top-left corner turns to the top right.
  EXPECT_GT(Grey(box.hDC(), 60, 3), 240);
  // The corner the mark left stays dark.
  EXPECT_LT(Grey(box.hDC(), 3, 3), 100);
  v.Draw_RGB_Field(1, *box.hDC());
  EXPECT_GT(Grey(box.hDC(), 60, 3), 240);
  EXPECT_GT(static_cast<int>(v.Get_Field_Pixel(60, 3) & 0xFF), 240);
  // The turned picture is 64 wide, as wide as the box.
  EXPECT_EQ(v.Rotated_HDC()->Width(), 64);
}

TEST_F(QD3DrawTest, TurnedPictureOfAnotherRowSizeIsReportedOnceWithoutABox) {
  kvheat::Heat s = Interlaced();
  s.rotated = true;
  s.width = 41;  // 124-byte rows; turned, 192-byte rows: the bytes differ
  cls_VideoFile_handler v;
  Open(v, s);
  cDIBSection box;
  box.Create(64, 41);
  box.Fill_with_RGB(0x00FF00);
  // Three draws at the mismatched size show no dialog and log once.
  for (int n = 1; n <= 3; ++n) v.Draw_RGB_frame(n, *box.hDC());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(Last_Report().contains("Draw_Current_RGB_frame rotate size mismatch!"));
  EXPECT_EQ(Event_Log().count("Draw_Current_RGB_frame rotate size mismatch!"), 1);
  // Green at (10, 10) means the handler drew nothing into the box.
  EXPECT_EQ(box.hDC()->GetPixel(10, 10), 0x00FF00u) << "the box was drawn into";
  for (int f = 1; f <= 4; ++f) v.Draw_RGB_Field(f, *box.hDC());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(Last_Report().contains("Draw_Current_Field rotate size mismatch!"));
  EXPECT_EQ(Event_Log().count("Draw_Current_Field rotate size mismatch!"), 1);
  EXPECT_EQ(box.hDC()->GetPixel(10, 10), 0x00FF00u);
  // The next file is reported again.
  v.Close_File();
  Open(v, s, "h2.qd3");
  v.Draw_RGB_frame(1, *box.hDC());
  EXPECT_EQ(Event_Log().count("Draw_Current_RGB_frame rotate size mismatch!"), 2);
}

TEST_F(QD3DrawTest, FieldOfRawPixelsTooFewForThePictureIsReportedOnceWithoutABox) {
  // The area of a raw kind holds fewer bytes than a 48 x 64 picture needs.
  QByteArray recs;
  // Each 4000-byte area is below the 48 * 64 * 3 = 9216 bytes a raw 48 x 64 picture needs.
  for (int n = 1; n <= 3; ++n) recs += Record(4000, Capture_Mill_Of(n), Frame_Jpeg(n, 48, 64));
  const QString path = Hand_Made(
      QStringLiteral("raw.qd3"),
      [](Cls_XML_header& h) {
        h.RGB_fourcc(QStringLiteral("MJPG"));
        h.RGB_interlaced(true);
        h.Frames_no(3);
        h.L_RGB_Sample_Size(4056);
      },
      recs);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  cDIBSection box;
  box.Create(48, 64);
  // Six fields over three frames still log the mismatch once.
  for (int f = 1; f <= 6; ++f) v.Draw_RGB_Field(f, *box.hDC());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(Last_Report().contains("Draw_RFB_field deinterlaceFrame2 size mismatch!"));
  EXPECT_TRUE(Last_Report().contains("Draw_RGB_Field of Class Module cls_VideoFile_handler"));
  EXPECT_EQ(Event_Log().count("Draw_RFB_field deinterlaceFrame2 size mismatch!"), 1);
}

TEST_F(QD3DrawTest, LargerFramesRemakeTheFieldPictureOnce) {
  // A heat of 48 x 64 pictures leaves its field picture; the next heat's
  // pictures are as wide but taller, so opening keeps the pictures.
  cls_VideoFile_handler v;
  kvheat::Heat small = Interlaced();
  Open(v, small, "small.qd3");
  v.Close_File();
  kvheat::Heat tall = Interlaced();
  tall.height = 80;
  const QString path = Write_Heat("tall.qd3", tall);
  int mismatches = 0;
  // Counts the MismatchSize signals of the handler.
  QObject::connect(&v, &cls_VideoFile_handler::MismatchSize, [&] { ++mismatches; });
  v.File_name(path);
  v.Open_RGB_File();
  // Opening the taller heat leaves the field picture at 64 rows.
  ASSERT_EQ(v.Field_Picture()->Height(), 64);
  cDIBSection box;
  box.Create(48, 80);
  v.Draw_RGB_Field(1, *box.hDC());
  // The first field draw remakes the picture at 80 rows, emits the signal once and logs once.
  EXPECT_EQ(mismatches, 1);
  EXPECT_EQ(v.Field_Picture()->Height(), 80);
  EXPECT_EQ(Event_Log().count(QStringLiteral("Deinterlace, size mismatch for file = ") + path), 1);
  v.Draw_RGB_Field(2, *box.hDC());
  v.Draw_RGB_Field(3, *box.hDC());
  EXPECT_EQ(mismatches, 1);
  // After field 3, the first field of frame 2, row 70, which lies past the old 64 rows, carries
  // frame 2's odd grey.
  EXPECT_NEAR(Grey(box.hDC(), 20, 70), Odd_Grey(2), 8);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(QD3DrawTest, UnreadableFrameDrawsNothing) {
  cls_VideoFile_handler v;
  Open(v, Interlaced());
  // Damage record 2 after opening: its JPEG size passes its area.
  QByteArray size(4, '\0');
  kv::qd3::PutI32(reinterpret_cast<uint8_t*>(size.data()), 999999);
  // Offset 32016 + 4056 + 30 is the JPEG size field of record 2.
  Patch(v.File_name(), kv::qd3::kHeaderSize + 4056 + 30, size);
  cDIBSection box;
  box.Create(48, 64);
  box.Fill_with_RGB(0x00FF00);
  // Field 3 lies in frame 2, whose record now fails to read.
  v.Draw_RGB_Field(3, *box.hDC());
  EXPECT_TRUE(g_Current_File.RGB_Read_Error);
  EXPECT_EQ(box.hDC()->GetPixel(10, 10), 0x00FF00u);
}
