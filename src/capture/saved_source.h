#pragma once
// The capture source the operator chose, as the settings keep it (camera by
// friendly name, format by its number), and what the last lookup found.
#include <QString>
#include <optional>

#include "core/globals.h"
#include "platform/media_type.h"

namespace kv {

// Sources are looked for under the numbers 1 to this; a missing number ends
// the search earlier.
inline constexpr int kMaxVideoSources = 10;

// Reads [capturesettings] friendlyname and videoproperty into
// kv::Station().Capture_Friendly_Name and Capture_Video_Property ("noname"
// and "-1" when nothing is saved).
void Read_Saved_Source();

}  // namespace kv

namespace Module_HDMI_Support {
// The text of a format ("1920*1080/25"); "Corrupt data!" when the source gave
// none. A format whose text cannot be made is reported through the error
// handler and gives the empty text.
QString Process_AMT(const std::optional<kv::VideoFormat>& format);
}  // namespace Module_HDMI_Support
