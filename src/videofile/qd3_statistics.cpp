// The statistics text of an open QD3 file and the file's dates.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <cmath>

#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace {

QString True_False(bool v) {
  return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Megabytes to one decimal, half to even; a whole number shows no decimals.
QString Megabytes(int64_t length) {
  // Bytes over 1048576 (2^20) per megabyte; for example 1572864 bytes gives 1.5.
  return Non_dependant::Decimal_Text(static_cast<double>(length) / 1048576.0, 1);
}

// Gives the file's info, or raises file-not-found with the path after the standard description, so
// the date methods never read dates of a missing file.
QFileInfo Existing(const QString& path) {
  QFileInfo info(path);
  if (!info.exists()) vb::Raise(vb::kFileNotFound, vb::Describe(vb::kFileNotFound) + u' ' + path);
  return info;
}

}  // namespace

QVariant cls_VideoFile_handler::QD3_Properties() {
  // With no file name there are no statistics: an empty QVariant, not an error.
  if (m_File_Name.isEmpty()) return {};
  const int64_t length = Non_dependant::File_Size(m_File_Name);
  Cls_XML_header& h = XML_Header();
  const int32_t frames = h.G_Frames_no();
  // Bytes of one uncompressed RGB frame at 3 bytes per pixel; for example 720*576*3 = 1244160.
  const double pixels_bytes = static_cast<double>(m_RGB_X) * m_RGB_Y * 3;
  // Both values are divisors below, so a header with no frames or an unset size raises instead of
  // showing infinite figures.
  if (frames == 0 || pixels_bytes == 0) vb::Raise(vb::kDivisionByZero);
  // The whole file length, header included, spread over the frames.
  const double per_frame = static_cast<double>(length) / frames;
  const bool rotated = h.RGB_Rotated();
  QStringList lines;
  // Both averages are floored. For example, 51300.5 bytes per frame gives floor(51300/1024) = 50
  // kB and floor(51300.5/1244160*100) = 4%. A rotated picture lists Y before X.
  lines << QStringLiteral("File size: ") + Megabytes(length) + QStringLiteral(" MB")
        << QStringLiteral("Average frame size : ") +
               QString::number(static_cast<int64_t>(std::floor(std::floor(per_frame) / 1024))) +
               QStringLiteral(" kB")
        << QStringLiteral("Read RGB sample size  : ") + QString::number(m_RGB_Sample_Size)
        << QStringLiteral("Average compression ratio : ") +
               QString::number(static_cast<int64_t>(std::floor(per_frame / pixels_bytes * 100))) +
               u'%'
        << QStringLiteral("Frames : ") + QString::number(frames)
        << QStringLiteral("Segments : ") + QString::number(h.Segments_no())
        << QStringLiteral("Rotated : ") + True_False(rotated)
        << QStringLiteral("Marathon : ") + h.Marathon_mode()
        << (rotated ? QStringLiteral("Dimensions : %1*%2 Rotated").arg(m_RGB_Y).arg(m_RGB_X)
                    : QStringLiteral("Dimensions : %1*%2").arg(m_RGB_X).arg(m_RGB_Y))
        << QStringLiteral("Fourcc : ") + m_RGB_fourcc << QStringLiteral("Codec : ") + m_JPEG_Codec
        << QStringLiteral("Base Quality : ") + QString::number(m_RGB_JPEG_Quality)
        << QStringLiteral("Reduced Quality instances : ") +
               QString::number(h.JPG_Reduced_Qual_num())
        << QStringLiteral("JPG Threshold : ") + h.RGB_Max_Seen_size() + u'/' +
               h.RGB_Comp_Threshold()
        << QStringLiteral("Max JPG : ") + QString::number(h.RGB_Compressed_max_Size())
        << QStringLiteral("Min JPG : ") + QString::number(h.RGB_Compressed_min_Size())
        << QStringLiteral("Measured fps : ") + h.RGB_fps()
        << QStringLiteral("Interlaced : ") + True_False(h.RGB_interlaced())
        << QStringLiteral("Capture Computer : ") + h.Comp_Name()
        << QStringLiteral("Capture property : ") + h.Capture_property()
        << QStringLiteral("Capture .exe name : ") + h.Exe_Name()
        << QStringLiteral("Phidget serial : ") + h.Phidget_serial()
        << QStringLiteral("Comment : ") + h.comment(1);
  // One text with CRLF between lines, ready for a message or text box.
  return lines.join(QStringLiteral("\r\n"));
}

QString cls_VideoFile_handler::DateLastModified() const {
  return Non_dependant::General_Date_Text(Existing(m_File_Name).lastModified());
}

QString cls_VideoFile_handler::DateCreated() const {
  const QFileInfo info = Existing(m_File_Name);
  // Not every file system keeps a birth time; the status change is the
  // nearest it has.
  const QDateTime born = info.birthTime();
  // The birth time when it is valid, else the metadata change time.
  return Non_dependant::General_Date_Text(born.isValid() ? born : info.metadataChangeTime());
}

// Returns -999 when the file does not exist, -1 when it cannot be opened read-only, and 0 when it
// can.
int16_t cls_VideoFile_handler::IsFileInUse(const QString& path) {
  Module_dependant::Trace_Text(QStringLiteral("*IsFileInUse begin, file =  ") + path);
  if (!Module_dependant::FileExists(path)) return -999;
  QFile file(path);
  int16_t in_use = 0;
  if (!file.open(QIODevice::ReadOnly)) {
    Module_dependant::Trace_Text(QStringLiteral("*IsFileInUse 1  "));
    in_use = -1;
  } else {
    Module_dependant::Trace_Text(QStringLiteral("*IsFileInUse 2  "));
    // The open is only a test, so the handle is closed at once and nothing is read.
    file.close();
  }
  Module_dependant::Trace_Text(QStringLiteral("*IsFileInUse end  "));
  return in_use;
}
