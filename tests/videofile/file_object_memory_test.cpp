// A file object made only to change a heat's header (a start, an abort, a
// finish, on the UI thread) takes no memory for pictures it never draws.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "imaging/dib_section.h"
#include "videofile/video_file_handler.h"

namespace {

// Pages of the picture's bytes the system has given memory to.
int Resident_Pages(const cDIBSection& picture) {
  const long page = sysconf(_SC_PAGESIZE);
  auto* first = picture.DIBSectionBitsPtr();
  const size_t bytes = size_t(picture.SizeImage());
  std::vector<unsigned char> in((bytes + size_t(page) - 1) / size_t(page));
  if (mincore(first, bytes, in.data()) != 0) return -1;
  int resident = 0;
  for (unsigned char c : in) resident += c & 1;
  return resident;
}

TEST(File_Object_Memory, ANewFileObjectsPicturesTakeMemoryOnlyWhenDrawn) {
  cls_VideoFile_handler file;
  for (const cDIBSection* p :
       {file.Frame_Picture(), file.Field_Picture(), file.Rotated_Picture()}) {
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->DIBSectionBitsPtr(), nullptr);
    EXPECT_EQ(p->SizeImage(), 720 * 576 * 3);
    EXPECT_EQ(Resident_Pages(*p), 0);
  }
  // Such a picture is a picture like any other once used: zero, then drawn.
  cDIBSection picture;
  ASSERT_TRUE(picture.Create_Untouched(100, 50));
  EXPECT_EQ(picture.BytesPerScanLine(), 300);
  for (uint8_t b : picture.Bits()) ASSERT_EQ(b, 0);
  picture.Fill_with_RGB(0x0000FF);
  EXPECT_EQ(picture.DIBSectionBitsPtr()[2], 0xFF);
  cDIBSection other;
  ASSERT_TRUE(other.Create(100, 50));
  ASSERT_TRUE(picture.Swap_Pixels(other));
  EXPECT_EQ(other.DIBSectionBitsPtr()[2], 0xFF);
  EXPECT_EQ(picture.DIBSectionBitsPtr()[2], 0);
}

}  // namespace
