#pragma once
// The start-up window's Debug header test: a QD3 file made, closed and opened
// again through the video file object, so a header that does not survive the
// trip shows up before a regatta does.
#include <QString>

namespace kv {

class Station_Settings;

// Deletes `path`, creates it anew with a fresh header (SpecApp "kanot") for
// the capture crop of the settings, closes it, opens it, writes the event
// name "test_event" and opens it once more. True when the file was created and opened again; the
// video file object shows its own messages for what fails.
bool Header_Round_Trip(const QString& path, const Station_Settings& settings);

}  // namespace kv
