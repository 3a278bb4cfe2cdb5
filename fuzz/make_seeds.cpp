// Writes the starting inputs of the fuzz targets into FOLDER/<target>:
// small heats made by the writing path, their header documents, JPEGs of a
// few shapes, a settings file, a file of each older kind (DV frames by
// libavcodec's encoder) behind the byte that picks its suffix, and marathon
// registration and result files.
#include <QDir>
#include <QFile>
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "marathon/marathon_file.h"
#include "marathon/marathon_results.h"
#include "riff_files.h"
#include "videofile/dv_decoder.h"
#include "videofile/older_formats.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace {

// The output folder, which main sets before any Save.
QString g_out;

// Each target's seeds go to a subfolder named after it. A failed open or a short write ends the
// program with status 1.
void Save(const QString& target, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(g_out + u'/' + target);
  QFile f(g_out + u'/' + target + u'/' + name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    std::exit(1);
  }
}

// The picture is filled with the byte pattern i*7 + (i/97)*31, which wraps to 8 bits. The encoder
// gets a 200000-byte buffer with size set to that capacity. The returned array keeps size bytes,
// as size stands after the call.
QByteArray Jpeg(int w, int h, int quality) {
  cDIBSection dib;
  dib.Create(w, h);
  uint8_t* bits = dib.DIBSectionBitsPtr();
  for (int i = 0; i < dib.SizeImage(); ++i) bits[i] = static_cast<uint8_t>(i * 7 + (i / 97) * 31);
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> out(200000);
  int32_t size = static_cast<int32_t>(out.size());
  codec.Save_JPG_To_Memory(dib, out.data(), size, quality);
  return QByteArray(reinterpret_cast<const char*>(out.data()), size);
}

// One seed heat: its file name, its picture width and height, the number of frames to append, and
// the two picture flags.
struct Heat {
  const char* name;
  int width, height, frames;
  bool interlaced, rotated;
};

// The heat is built through the handler's own writing path in the scratch folder. The order is
// create, set size and flags, create and write the header, move to the end, append frames, close.
// The existing file is removed first, so creation never starts from an earlier heat.
void Save_Heat(const Heat& s) {
  const QString path = kvfuzz::Scratch_File(QString::fromLatin1(s.name));
  QFile::remove(path);
  cls_VideoFile_handler v;
  v.File_name(path);
  if (!v.Create_File()) std::exit(1);
  v.Cropped_X(s.width);
  v.Cropped_Y(s.height);
  v.RGB_interlaced(s.interlaced);
  v.RGB_Rotated(s.rotated);
  v.Create_QD3_header();
  v.Set_JPG_Maxsize(800);
  v.Write_XML_Header();
  v.Position_at_End();
  // Each frame gets a different quality, 20+n. For n = 1 the appended values are 36000040, 1040,
  // 40 and 90. With zero frames the loop does not run and the heat holds only its header.
  for (int n = 1; n <= s.frames; ++n) {
    const QByteArray j = Jpeg(s.width, s.height, 20 + n);
    v.Append_Compressed_RGB_Frame(36000000 + 40 * n, 1000 + 40 * n, 40, 90,
                                  static_cast<int32_t>(j.size()),
                                  reinterpret_cast<const uint8_t*>(j.constData()), n);
  }
  v.Close_File();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::exit(1);
  const QByteArray bytes = f.readAll();
  Save(QStringLiteral("qd3_read"), QString::fromLatin1(s.name), bytes);
  // After Close_File, the handler's header object still serialises, and it becomes the xml_header
  // seed.
  Save(QStringLiteral("xml_header"), QString::fromLatin1(s.name) + QStringLiteral(".xml"),
       v.XML_Header().XML_bytes());
}

// Le returns the first `bytes` bytes of riff::Le32(v). For example, Le(16, 2) keeps two of its
// four bytes.
QByteArray Le(int32_t v, int bytes) {
  return riff::Le32(v).left(bytes);
}

// The suffix byte (as the older-files target reads it) before the file.
void Save_Older(const char* name, char suffix, const QByteArray& file) {
  // The older-files target reads this first byte to pick the file's suffix.
  Save(QStringLiteral("older_files"), QString::fromLatin1(name), QByteArray(1, suffix) + file);
}

// The older formats get suffix bytes 0 (.dv), 1 (.sdv), 2 (.qd1), 4 (.qd4) and 5 (both .avi).
// Every one except the QD4 carries the DV frame encoded here from a 720 x 576 picture.
void Save_Older_Files() {
  cDIBSection picture;
  picture.Create(720, 576);
  uint8_t* bits = picture.DIBSectionBitsPtr();
  for (int i = 0; i < picture.SizeImage(); ++i) bits[i] = static_cast<uint8_t>(i / 2160 + i % 97);
  const std::vector<uint8_t> encoded = kv::DvDecoder::Encode(picture);
  // An empty encoding ends the program with status 1.
  if (encoded.empty()) std::exit(1);
  const QByteArray dv(reinterpret_cast<const char*>(encoded.data()),
                      static_cast<qsizetype>(encoded.size()));
  // Two copies of the frame, back to back.
  Save_Older("two_frames.dv", 0, dv + dv);

  // The SDV header is 21974 zero bytes. It holds a tag at 0, its own length at 4, and the stream
  // and frame counts at 28 and 32. One DV frame follows it.
  QByteArray sdv(21974, '\0');
  sdv.replace(0, 4, "OVDV");
  sdv.replace(4, 4, Le(21974, 4));
  sdv.replace(28, 4, Le(1, 4));  // streams
  sdv.replace(32, 4, Le(1, 4));  // frames
  Save_Older("one_frame.sdv", 1, sdv + dv);

  // The QD1 seed is a golfing header document with one stream and one frame. Its bytes sit at
  // offset 20 and their length at 12. kQdxFirstFrame is written at 4, and "hdrend" is placed at
  // kQdxHdrEndOffset. The DV frame follows.
  Cls_XML_header document;
  document.Golfing(true);
  document.Create_Header();
  document.Streams_no(1);
  document.Frames_no(1);
  const QByteArray xml = document.XML_bytes();
  QByteArray qdx(static_cast<qsizetype>(kv::older::kQdxFirstFrame), '\0');
  qdx.replace(0, 4, "QDX1");
  qdx.replace(4, 4, Le(static_cast<int32_t>(kv::older::kQdxFirstFrame), 4));
  qdx.replace(12, 4, Le(static_cast<int32_t>(xml.size()), 4));
  qdx.replace(20, xml.size(), xml);
  qdx.replace(static_cast<qsizetype>(kv::older::kQdxHdrEndOffset), 6, "hdrend");
  Save_Older("one_frame.qd1", 2, qdx + dv);

  // A QD4 of two 16 x 8 frames.
  const int32_t frame_bytes = 16 * 3 * 8;
  // The QD4 header holds its own size in its first 2 bytes and a tag at 2. It holds width 16 at
  // 26, height 8 at 28, and 384 frame bytes (16*3*8) at 34. Each frame is a zero frame header plus
  // 384 bytes of a single value: 40, then 80.
  QByteArray qd4(kv::older::kQd4HeaderSize, '\0');
  qd4.replace(0, 2, Le(kv::older::kQd4HeaderSize, 2));
  qd4.replace(2, 5, "QD4HD");
  qd4.replace(26, 2, Le(16, 2));
  qd4.replace(28, 2, Le(8, 2));
  qd4.replace(34, 4, Le(frame_bytes, 4));
  qd4.replace(38, 4, "Anna");
  for (int n = 1; n <= 2; ++n)
    qd4 += QByteArray(kv::older::kQd4FrameHeaderSize, '\0') +
           QByteArray(frame_bytes, static_cast<char>(40 * n));
  Save_Older("two_frames.qd4", 4, qd4);

  // Both AVI seeds use suffix 5: one is a DV AVI with one frame and one label, the other is
  // riff::Odml_Avi(40).
  Save_Older("dv.avi", 5, riff::Dv_Avi({dv}, {"lane 3"}).bytes);
  Save_Older("opendml.avi", 5, riff::Odml_Avi(40).Whole());
}

// Registration files as this program makes them and as a front office may
// send them, and a result file with entries and an override.
void Save_Marathon_Files() {
  // A fixed time, so the registration and result seeds come out the same on every run.
  const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
  kvmar::Marathon_File reg;
  reg.Create(QStringLiteral("Vansj\u00f8 Rundt"), at);
  reg.Set_Value(1, kvmar::Heat_Field::Num, QStringLiteral("K1"));
  reg.Set_Value(1, kvmar::Heat_Field::Name, QStringLiteral("Kajakk \u00e5pen"));
  reg.Set_Value(1, kvmar::Heat_Field::High_Competitor, QStringLiteral("150"));
  reg.Set_Value(1, kvmar::Heat_Field::Start, QStringLiteral("10:00:00"));
  reg.Set_Value(2, kvmar::Heat_Field::Name, QStringLiteral("\u017Dene \u20AC"));
  // Bytes() gives the declared iso-8859-1 document. The other two seeds are made from it by
  // changing the declared encoding text.
  const QByteArray latin1 = reg.Bytes();
  Save(QStringLiteral("marathon_xml"), QStringLiteral("new.xml"), latin1);
  // fromLatin1 maps each byte to its character, and toUtf8 re-encodes it, so the declaration is
  // changed to UTF-8 to match.
  QByteArray utf8 = QString::fromLatin1(latin1).toUtf8();
  utf8.replace("iso-8859-1", "UTF-8");
  Save(QStringLiteral("marathon_xml"), QStringLiteral("front_office_utf8.xml"), utf8);
  // For the windows-1252 seed, the two character references are each replaced by a single byte.
  QByteArray cp1252 = latin1;
  cp1252.replace("iso-8859-1", "windows-1252")
      .replace("&#x17D;", "\x8E")
      .replace("&#x20AC;", "\x80");
  Save(QStringLiteral("marathon_xml"), QStringLiteral("front_office_1252.xml"), cp1252);

  // The result file is written in a scratch folder, and its bytes are read back from Temp_Path()
  // after the override.
  const QString folder = kvfuzz::Scratch_File(QStringLiteral("seed_results"));
  QDir().mkpath(folder);
  kvmar::Marathon_Result_File results(folder);
  results.Open({QStringLiteral("FINISHCAM"), QStringLiteral("BACKOFFICE"), QStringLiteral("NM")},
               at);
  kvmar::Marathon_Result_File::Entry e;
  e.heat_id = QStringLiteral("K1");
  e.heat_name = QStringLiteral("Kajakk \u00e5pen");
  e.start = QStringLiteral("10:00:00");
  e.elapsed = QStringLiteral(" 1:05:03,40");
  e.video_file = QStringLiteral("/heats/marathon1.qd3");
  e.video_frame = QStringLiteral("0123");
  e.frame_shown = true;
  // e is reused, so all three entries share the heat and video fields. Each time is
  // 10000*(length+1): "17" gives 30000 and "O'Neil" gives 70000.
  for (const char* competitor : {"17", "18", "O'Neil"}) {
    e.competitor = QString::fromLatin1(competitor);
    results.Set_Time(e, 10000 * static_cast<uint32_t>(e.competitor.size() + 1));
  }
  // The override goes in for the last competitor set, "O'Neil", with an elapsed text beginning
  // with "-".
  e.elapsed = QStringLiteral("-00:05,00");
  results.Override(e);
  QFile temp(results.Temp_Path());
  if (!temp.open(QIODevice::ReadOnly)) std::exit(1);
  Save(QStringLiteral("marathon_results"), QStringLiteral("three_entries.xml"), temp.readAll());
  // Parts out of their places: set aside, or taken over beside the placed ones.
  Save(QStringLiteral("marathon_results"), QStringLiteral("heats_in_results.xml"),
       "<race><raceinfo><lastfile>false</lastfile></raceinfo><results><heats/></results></race>");
  // The lastfile, heats and results elements appear both inside and outside their usual parents.
  Save(QStringLiteral("marathon_results"), QStringLiteral("stray_parts.xml"),
       "<race><lastfile>x</lastfile><raceinfo><lastfile>false</lastfile></raceinfo>"
       "<results><heats/><result id=\"X\"/></results><heats/><results/></race>");
}

}  // namespace

// Init runs before any Qt object is made here, and g_out is set before the first Save.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  kvfuzz::Init();
  g_out = QString::fromLocal8Bit(argv[1]);
  // header_only.qd3 has zero frames, so its seed is a heat holding only a header.
  for (const Heat& h :
       {Heat{"three.qd3", 16, 16, 3, false, false}, Heat{"interlaced.qd3", 16, 8, 2, true, false},
        Heat{"turned.qd3", 8, 16, 2, false, true},
        Heat{"header_only.qd3", 16, 16, 0, false, false}})
    Save_Heat(h);
  Cls_XML_header golf;
  golf.Golfing(true);
  golf.Create_Header();
  Save(QStringLiteral("xml_header"), QStringLiteral("golf.xml"), golf.XML_bytes());
  Save(QStringLiteral("jpeg"), QStringLiteral("colour.jpg"), Jpeg(16, 16, 75));
  Save(QStringLiteral("jpeg"), QStringLiteral("odd.jpg"), Jpeg(37, 29, 90));
  Save(QStringLiteral("jpeg"), QStringLiteral("low.jpg"), Jpeg(8, 8, 5));
  // The settings seed uses CRLF line ends, a quoted value, a blank line and three sections, one of
  // them Canoe, where the fuzz target writes its probe.
  Save(QStringLiteral("settings"), QStringLiteral("settings.ini"),
       QByteArray("[Canoe]\r\nlast_dir=/data/heats\r\nEvent=\"Regatta 2024\"\r\n\r\n"
                  "[windowpos]\r\nFrm_kanot_2=120,90,800,600\r\n[settings]\r\n"
                  "lastformpos=15,15,12000,9000\r\nquality=80\r\n"));
  Save_Older_Files();
  Save_Marathon_Files();
  return 0;
}
