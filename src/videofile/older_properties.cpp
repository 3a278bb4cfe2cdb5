// The information text of an open file of any kind, and writing a frame's
// text buffer back into the AVI text stream.
#include <cmath>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"
#include "videofile/cls_avi_info.h"
#include "videofile/dv_timecode.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace older = kv::older;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString True_False(bool v) {
  return Non_dependant::Bool_To_Text(v);
}

QString One_Decimal(double v) {
  return Non_dependant::Decimal_Text(v, 1);
}

}  // namespace

// The text is chosen by the stored suffix. Every branch except qd3 starts with the shared head of
// name and size. Whatever the kind, the XML section is then added whenever the file has an XML
// header.
QString cls_VideoFile_handler::Property_String() {
  const int64_t length = File_size();
  const QString& k = m_file_suffix;
  const QString head = QStringLiteral("File name : ") + m_File_Name + kCrLf +
                       QStringLiteral("File size= ") + One_Decimal(length / 1048576.0) +
                       QStringLiteral(" mByte") + kCrLf;
  const QString size_line = QStringLiteral("Dimensions w*h = %1 * %2").arg(m_Width).arg(m_Height);
  QString text;
  // The suffix is compared exactly as stored. Only avi is also matched in capitals; any other
  // spelling falls through to the last branch and gets the head alone.
  if (k == QLatin1String("dv")) {
    text = head + QStringLiteral("Num frames = ") + QString::number(m_num_Frames) + kCrLf +
           size_line + kCrLf + QStringLiteral("NTSC: ") + True_False(m_NTSC) + kCrLf +
           QStringLiteral("Clip length = ") + One_Decimal(m_Clip_Length / 1000.0) +
           QStringLiteral(" sec") + kCrLf;
  } else if (k == QLatin1String("avi") || k == QLatin1String("AVI")) {
    const clsAVIInfo& info = AVI_Info();
    text = head + QStringLiteral("Num frames = ") + QString::number(info.NumFrames()) + kCrLf +
           size_line + kCrLf + QStringLiteral("NTSC: ") + True_False(m_NTSC) + kCrLf +
           QStringLiteral("Fourcc = ") + info.VideoCodec() + kCrLf;
    // This line is left out when the frame time is not positive; a 40 ms frame time gives 25.0.
    if (m_Frame_Mill > 0)
      text += QStringLiteral("Fps = ") + One_Decimal(1000.0 / m_Frame_Mill) + kCrLf;
    // The value is bytes per frame in kilobytes, rounded half to even. For example, 144000000
    // bytes over 1000 frames is 140.625, shown as 141.
    if (m_num_Frames > 0)
      text += QStringLiteral("kByte/frame =   ") +
              QString::number(static_cast<int64_t>(
                  vb::RoundHalfEven(static_cast<double>(length) / m_num_Frames / 1024))) +
              kCrLf;
    text += QStringLiteral("Has XML chunk = ") + True_False(Has_XML_header()) + kCrLf;
  } else if (k == QLatin1String("qd1") || k == QLatin1String("qd2")) {
    Cls_XML_header& h = XML_Header();
    text = head + QStringLiteral("Num frames = ") + QString::number(m_num_Frames);
    // With more than one stream the count reads as frames*streams, e.g. 500*2.
    if (m_Streams > 1) text += u'*' + QString::number(m_Streams);
    text += kCrLf + QStringLiteral("Num streams = ") + QString::number(m_Streams) + kCrLf +
            QStringLiteral("Clip length = ") + One_Decimal(m_Clip_Length / 1000.0) +
            QStringLiteral(" sec") + kCrLf + size_line;
    // Rotation is read from stream 1 only; when it is set, the dimensions are also shown swapped.
    const bool turned = h.Stream_rotated(1);
    if (turned) text += QStringLiteral(" Rotated dimensions = %1 * %2").arg(m_Height).arg(m_Width);
    text += kCrLf + QStringLiteral("NTSC: ") + True_False(m_NTSC) + kCrLf;
    if (is_DV()) {
      Parse_DV_header();
      text += QStringLiteral("Wide-screen = ") +
              Non_dependant::Bool_To_Text(DV_Timecode_module::DV_Wide_Screen()) + kCrLf;
    }
    // No DV codec text is set for these files.
    text += QStringLiteral("Rotated = ") + True_False(turned) + kCrLf +
            QStringLiteral("Fourcc = ") + kCrLf + QStringLiteral("Fps = ") +
            One_Decimal(kvvf::Divided(1000.0, m_Frame_Mill)) + kCrLf;
    for (int16_t n = 1; n <= 3; ++n)
      text += QStringLiteral("Comment%1= ").arg(n) + comment(n) + kCrLf;
    text += QStringLiteral("Subject name = ") + Subject_name() + kCrLf;
  } else if (k == QLatin1String("qd3")) {
    // The QD3 text has no shared head. It gives the size in MB and takes its values from the RGB
    // members and the XML header.
    Cls_XML_header& h = XML_Header();
    text = QStringLiteral("File_size: ") + One_Decimal(length / 1048576.0) + QStringLiteral(" MB") +
           kCrLf + QStringLiteral("Progressive : ") + True_False(!h.RGB_interlaced()) + kCrLf +
           QStringLiteral("Frames : ") + QString::number(h.G_Frames_no()) + kCrLf +
           QStringLiteral("Dimensions : %1*%2").arg(m_RGB_X).arg(m_RGB_Y) + kCrLf +
           QStringLiteral("Rotated : ") + True_False(RGB_Rotated()) + kCrLf +
           QStringLiteral("Fourcc : ") + m_RGB_fourcc + kCrLf + QStringLiteral("Codec : ") +
           m_JPEG_Codec + kCrLf + QStringLiteral("Quality : ") +
           QString::number(m_RGB_JPEG_Quality) + kCrLf + QStringLiteral("Measured fps : ") +
           h.RGB_fps() + kCrLf + QStringLiteral("Phidget serial  : ") + h.Phidget_serial() + kCrLf +
           QStringLiteral("Comment : ") + h.comment(1);
  } else if (k == QLatin1String("qd4")) {
    // All three values come straight from the stored QD4 header at fixed offsets.
    text = head +
           QStringLiteral("Video frame dimension: %1*%2")
               .arg(older::I16(m_QD4_Header, older::kQd4WidthOffset))
               .arg(older::I16(m_QD4_Header, older::kQd4HeightOffset)) +
           kCrLf + QStringLiteral("Video frame size: ") +
           QString::number(older::I32(m_QD4_Header, older::kQd4FrameBytesOffset)) + kCrLf +
           QStringLiteral("Video frame num: ") +
           QString::number(older::I16(m_QD4_Header, older::kQd4VideoFrameOffset));
  } else {
    text = head;
  }
  // For a file without an XML header the text ends here.
  if (!Has_XML_header()) return text;
  Cls_XML_header& h = XML_Header();
  text += QStringLiteral("Selection start/end = %1/%2")
              .arg(h.Selection_start(1))
              .arg(h.Selection_end(1)) +
          kCrLf + QStringLiteral("Special application =  ") + SpecApp() + kCrLf;
  // The swing lines are added only when the special application is GOLF, in any letter case.
  if (SpecApp().toUpper() == QLatin1String("GOLF"))
    text += QStringLiteral("Swing top at =  ") + QString::number(h.Top_field()) + kCrLf +
            QStringLiteral("Swing impact at =  ") + QString::number(h.Impact_field()) + kCrLf;
  // The offset line appears only for exactly two streams.
  if (m_Streams == 2)
    text += QStringLiteral("Stream 2 offset =  ") + QString::number(h.Offset_fields(2)) + kCrLf;
  return text;
}

// Writes the text buffer back over the 1-based frame's chunk of the text stream, in place. The CD
// check, the read-only check and the overflow check show a message; a missing text stream, an
// out-of-range frame and a closed file return silently. Any exception is swallowed, so a failed
// write leaves m_File_Written as it was.
void cls_VideoFile_handler::Rewrite_Text_Buffer(int16_t frame) {
  try {
    // 5 is the CD or DVD number that Drive_Type_Of gave when the file was opened.
    if (m_Drive_Type == 5) {
      kv::MsgBox(QStringLiteral("AVI file is on CD-ROM!"), kv::vbOKOnly);
      return;
    }
    if (m_Read_only) {
      kv::MsgBox(QStringLiteral("AVI file is read only"), kv::vbOKOnly);
      return;
    }
    if (!Has_Text_Stream()) return;
    // frame indexes m_Text_Index from 1, so 0 and values past the entry count are ignored.
    if (frame < 1 || frame > static_cast<int32_t>(m_Text_Index.size()) || m_File_Num == 0) return;
    const older::AviIndexEntry& e = m_Text_Index[static_cast<size_t>(frame - 1)];
    // The buffer goes back into its own chunk and no further.
    if (static_cast<int64_t>(m_Text_Buffer.size()) > e.dwChunkLength) {
      kv::MsgBox(QStringLiteral("Text buffer overflow at rewrite!"), kv::vbOKOnly);
      return;
    }
    // The data of the frame's text chunk, where the index counts from.
    m_Text_Pos = 9 + Index_Base() + static_cast<uint32_t>(e.dwChunkOffset);
    m_File.Write_At(m_Text_Pos - 1, m_Text_Buffer.data(),
                    static_cast<int64_t>(m_Text_Buffer.size()));
    // The file counts as changed only after a write has gone through.
    m_File_Written = true;
  } catch (...) {
  }
}
