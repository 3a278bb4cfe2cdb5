#pragma once
// The auxiliary data a DV camera records in the first DIF sequence of every
// frame (IEC 61834, standard definition): the time code from the subcode
// blocks and, from the VAUX blocks, the field system, the picture aspect,
// the recording date and time and the consumer camera data. One decoding is
// kept for the whole program; each call of DV_Header_Parse replaces it.
#include <QString>
#include <cstdint>

namespace DV_Timecode_module {

// Bytes of the frame the decoder reads: the header, two subcode and three
// VAUX DIF blocks.
inline constexpr int32_t kDecodedBytes = 480;

// Decodes the frame whose first byte is at `frame` (at least kDecodedBytes
// readable); nullptr only clears the values.
void DV_Header_Parse(const uint8_t* frame);

// True when the kDecodedBytes at `frame` are the first DIF blocks of a DV
// frame: the header, two subcode and three VAUX blocks, as their ids say.
bool Is_DV_Frame(const uint8_t* frame);

int16_t DV_System_Fields();  // 50, 60, or 0 when no VAUX source pack was seen
QString DV_Rec_Date_Time();
int16_t DV_Rec_Minutes();
int16_t DV_Rec_Hours();
QString DV_Timecode_Text();
int32_t DV_Timecode_Frames();
int16_t DV_Wide_Screen();  // -1 for 16:9
QString DV_Shutter_Text();
QString DV_White_Balance_Text();
QString DV_Aperture_Text();
QString DV_Exposure_Mode_Text();
QString DV_Gain_Text();
QString DV_Focal_Length_Text();
QString DV_Zoom_Text();

}  // namespace DV_Timecode_module
