// Properties over RGB_data: picture size, frame-record and JPEG sizes, codec,
// quality, frame rate and the picture flags.
#include "videoheader/cls_xml_header_access.h"

using kvhdr::Or;

// The literal path makes P a char array, not QString, so Text takes the Find(path, ids) branch
// with an empty id list; vb::CInt then turns the found text into a 16-bit value.
int16_t Cls_XML_header::RGB_X() const {
  return Int("//RGB_X");
}
// Let_Number stores QString::number(v), so 640 is written as "640" over the padded default "000",
// through the same repertoire conversion as any text.
void Cls_XML_header::RGB_X(int16_t v) {
  Let_Number("//RGB_X", v);
}
int16_t Cls_XML_header::RGB_Y() const {
  return Int("//RGB_Y");
}
void Cls_XML_header::RGB_Y(int16_t v) {
  Let_Number("//RGB_Y", v);
}

// Long reads through vb::CLng, giving 32 bits for the byte sizes.
int32_t Cls_XML_header::RGB_Image_size() const {
  return Long("//RGB_image_size");
}
void Cls_XML_header::RGB_Image_size(int32_t v) {
  Let_Number("//RGB_image_size", v);
}
int32_t Cls_XML_header::RGB_Compressed_max_Size() const {
  return Long("//RGB_compressed_max_size");
}
void Cls_XML_header::RGB_Compressed_max_Size(int32_t v) {
  Let_Number("//RGB_compressed_max_size", v);
}
int32_t Cls_XML_header::RGB_Compressed_buffer_Size() const {
  return Long("//RGB_compressed_buffer_size");
}
void Cls_XML_header::RGB_Compressed_buffer_Size(int32_t v) {
  Let_Number("//RGB_compressed_buffer_size", v);
}
int32_t Cls_XML_header::RGB_Compressed_min_Size() const {
  return Long("//RGB_compressed_min_size");
}
void Cls_XML_header::RGB_Compressed_min_Size(int32_t v) {
  Let_Number("//RGB_compressed_min_size", v);
}

// Kept as raw text with no numeric conversion: the caller gets the stored string, padded zeros
// included.
QString Cls_XML_header::RGB_Max_Seen_size() const {
  return Text("//RGB_max_seen_size");
}
void Cls_XML_header::RGB_Max_Seen_size(const QString& v) {
  Let_Text("//RGB_max_seen_size", v);
}
QString Cls_XML_header::RGB_Comp_Threshold() const {
  return Text("//RGB_comp_threshold");
}
void Cls_XML_header::RGB_Comp_Threshold(const QString& v) {
  Let_Text("//RGB_comp_threshold", v);
}

// The element name differs from the property name; the value is read as 16 bits like the picture
// size.
int16_t Cls_XML_header::JPG_Reduced_Qual_num() const {
  return Int("//RGB_JPEG_Quality_num_reduced");
}
void Cls_XML_header::JPG_Reduced_Qual_num(int16_t v) {
  Let_Number("//RGB_JPEG_Quality_num_reduced", v);
}

int32_t Cls_XML_header::RGB_Sample_Size() const {
  return Long("//RGB_sample_size");
}
// The writer has its own name, L_RGB_Sample_Size, rather than overloading the reader.
void Cls_XML_header::L_RGB_Sample_Size(int32_t v) {
  Let_Number("//RGB_sample_size", v);
}

QString Cls_XML_header::RGB_fourcc() const {
  return Text("//RGB_fourcc");
}
void Cls_XML_header::RGB_fourcc(const QString& v) {
  Let_Text("//RGB_fourcc", v);
}
QString Cls_XML_header::RGB_fps() const {
  return Text("//RGB_fps");
}
void Cls_XML_header::RGB_fps(const QString& v) {
  Let_Text("//RGB_fps", v);
}
// Or returns "unknown" only when the lookup throws; a found but empty element still yields its
// empty text. The setter is not wrapped, so its failures reach the caller.
QString Cls_XML_header::RGB_JPEG_codec() const {
  return Or(QStringLiteral("unknown"), [&] { return Text("//RGB_JPEG_Codec"); });
}
void Cls_XML_header::RGB_JPEG_codec(const QString& v) {
  Let_Text("//RGB_JPEG_Codec", v);
}
// The fallback equals the default text Build_RGB_Data writes for this element.
QString Cls_XML_header::RGB_JPEG_Quality() const {
  return Or(QStringLiteral("0000"), [&] { return Text("//RGB_JPEG_Quality"); });
}
void Cls_XML_header::RGB_JPEG_Quality(const QString& v) {
  Let_Text("//RGB_JPEG_Quality", v);
}

bool Cls_XML_header::RGB_interlaced() const {
  return TrueText("//RGB_interlaced");
}
void Cls_XML_header::RGB_interlaced(Truth v) {
  Let_TrueText("//RGB_interlaced", v);
}
bool Cls_XML_header::RGB_preview_on() const {
  return TrueText("//RGB_preview_on");
}
void Cls_XML_header::RGB_preview_on(Truth v) {
  Let_TrueText("//RGB_preview_on", v);
}
// Unlike the two flags above, this one converts with XML_string_to_Bool and Bool_to_XML_string,
// not Text_To_Bool and Bool_To_Text, and the setter passes the whole Truth instead of v.value.
bool Cls_XML_header::RGB_Rotated() const {
  return XML_string_to_Bool(Text("//RGB_rotated"));
}
void Cls_XML_header::RGB_Rotated(Truth v) {
  Let_Text("//RGB_rotated", Bool_to_XML_string(v));
}
