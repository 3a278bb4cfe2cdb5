#include "videofile/video_file_handler.h"

#include <QFileInfo>
#include <QImage>
#include <exception>

#include "core/globals.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "imaging/pixel_map.h"
#include "videofile/decode_ahead.h"
#include "videoheader/cls_xml_header.h"

cls_VideoFile_handler::cls_VideoFile_handler(QObject* parent) : QObject(parent) {
  Module_dependant::Trace_Text(QStringLiteral("* cls_VideoFile_Handler Initialize***, M_index = ") +
                               QString::number(M_index));
  if (g_Program.Program_Ending) return;
  // A failure here leaves an object with what was made so far, unreported.
  // The pictures take their memory when first drawn: a heat's start, abort
  // or finish makes an object only to change the header, on the UI thread.
  try {
    obj_DIB_Rotate_Source = std::make_unique<cDIBSection>();
    obj_DIB_Rotate_Source->Create_Untouched(720, 576);
    obj_DIB_Rotate_Source->ID_string(QStringLiteral("obj_DIB_Rotate_Source"));
    obj_DIB_Rotate_Target = std::make_unique<cDIBSection>();
    obj_DIB_Rotate_Target->Create_Untouched(576, 720);
    obj_DIB_Rotate_Target->ID_string(QStringLiteral("obj_DIB_Rotate_Target"));
    for (int k = 0; k < 3; ++k) {
      obj_DIB_Deint_target[k] = std::make_unique<cDIBSection>();
      obj_DIB_Deint_target[k]->Create_Untouched(720, 576);
      obj_DIB_Deint_target[k]->ID_string(QStringLiteral("obj_DIB_Deint_target ") +
                                         QString::number(k + 1));
      obj_DIB_Deint_source[k] = std::make_unique<cDIBSection>();
      obj_DIB_Deint_source[k]->Create_Untouched(720, 576);
      obj_DIB_Deint_source[k]->ID_string(QStringLiteral("obj_DIB_Deint_source ") +
                                         QString::number(k + 1));
    }
    m_Compression = true;
    m_JPEG_Codec = QStringLiteral("Intel");
    m_JPEG_Buffer.assign(kJpegBufferSize, 0);
    m_JPEG = std::make_unique<mIntelJPEGLibrary>();
  } catch (...) {
    return;
  }
  Module_dependant::Trace_Text(QStringLiteral("* cls_VideoFile_Handler Initialize***, end "));
}

cls_VideoFile_handler::~cls_VideoFile_handler() {
  // The decoding thread ends before anything it might still read goes.
  m_Ahead.reset();
  try {
    Module_dependant::Trace_Text(QStringLiteral("*cls_AVI_handler Terminate***, M_index = ") +
                                 QString::number(M_index) + QStringLiteral(" M_ID = ") + M_ID);
    // Closing finishes a segment still pending, so its frames are counted.
    if (m_File_Num > 0) Close_File();
    Module_dependant::Trace_Text(QStringLiteral("*cls_AVI_handler Terminate, end "));
  } catch (...) {
  }
  kv::Release_File_Number(m_File_Num);
}

Cls_XML_header& cls_VideoFile_handler::XML_Header() {
  if (!m_XML_Header) m_XML_Header = std::make_unique<Cls_XML_header>();
  return *m_XML_Header;
}

void cls_VideoFile_handler::JPG_Sizes(int32_t smallest, int32_t largest) {
  m_Smallest_JPG = smallest;
  m_Largest_JPG = largest;
}

int32_t cls_VideoFile_handler::Largest_JPG() const {
  return const_cast<cls_VideoFile_handler*>(this)->XML_Header().RGB_Compressed_max_Size();
}

void cls_VideoFile_handler::Largest_JPG(int32_t size) {
  XML_Header().RGB_Compressed_max_Size(size);
}

int32_t cls_VideoFile_handler::Smallest_JPG() const {
  return const_cast<cls_VideoFile_handler*>(this)->XML_Header().RGB_Compressed_min_Size();
}

int16_t cls_VideoFile_handler::Segments_Num() const {
  return const_cast<cls_VideoFile_handler*>(this)->XML_Header().Segments_no();
}

void cls_VideoFile_handler::Add_Reduced_Quality_num(int16_t n) {
  Cls_XML_header& h = XML_Header();
  h.JPG_Reduced_Qual_num(vb::CInt(static_cast<double>(h.JPG_Reduced_Qual_num()) + n));
}

QString cls_VideoFile_handler::DIB_sizes() const {
  auto size = [](const std::unique_ptr<cDIBSection>& p) {
    return p ? QString::number(p->Width()) + u',' + QString::number(p->Height())
             : QStringLiteral("0,0");
  };
  return size(obj_DIB_Deint_source[0]) + u' ' + size(obj_DIB_Deint_target[0]);
}

void cls_VideoFile_handler::Cropped_Y(int32_t y) {
  m_Cropped_Y = y;
  if (!m_Compress_DIB) m_Compress_DIB = std::make_unique<cDIBSection>();
  m_Compress_DIB->Create(m_Cropped_X, m_Cropped_Y);
}

void cls_VideoFile_handler::File_name(const QString& path) {
  if (path != m_File_Name) Start_Heat_Counts();
  m_File_Name = path;
  m_file_suffix = Non_dependant::File_Suffix(path);
}

int64_t cls_VideoFile_handler::File_size() const {
  return Non_dependant::File_Size(m_File_Name);
}

// Kinds are told by suffix without regard to case, so a heat named
// "heat.QD3" is written like "heat.qd3".
bool cls_VideoFile_handler::Suffix_Is(const char* suffix) const {
  return m_file_suffix.compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool cls_VideoFile_handler::Has_XML_header() {
  m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
  // An AVI file has one where the chunk walk found its XML chunk.
  return Suffix_Is("qd1") || Suffix_Is("qd2") || Suffix_Is("qd3") ||
         (Suffix_Is("avi") && Chunk_Positions().QDXM > 0);
}

bool cls_VideoFile_handler::Has_XML() {
  return XML_Header().Has_XML();
}
