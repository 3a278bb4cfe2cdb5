// Writes the starting inputs of the fuzz targets into FOLDER/<target>:
// small heats made by the writing path, their header documents, JPEGs of a
// few shapes and a settings file.
#include <QDir>
#include <QFile>
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace {

QString g_out;

void Save(const QString& target, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(g_out + u'/' + target);
  QFile f(g_out + u'/' + target + u'/' + name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    std::exit(1);
  }
}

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

struct Heat {
  const char* name;
  int width, height, frames;
  bool interlaced, rotated;
};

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
  Save(QStringLiteral("xml_header"), QString::fromLatin1(s.name) + QStringLiteral(".xml"),
       v.XML_Header().XML_bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  kvfuzz::Init();
  g_out = QString::fromLocal8Bit(argv[1]);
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
  Save(QStringLiteral("settings"), QStringLiteral("settings.ini"),
       QByteArray("[Canoe]\r\nlast_dir=/data/heats\r\nEvent=\"Regatta 2024\"\r\n\r\n"
                  "[windowpos]\r\nFrm_kanot_2=120,90,800,600\r\n[settings]\r\n"
                  "lastformpos=15,15,12000,9000\r\nquality=80\r\n"));
  return 0;
}
