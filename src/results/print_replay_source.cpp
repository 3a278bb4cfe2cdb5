/*
 * Implements Print_Source by reading the replay window: the station's open video file for the head
 * facts and heat ID, the results state for the rows, and the slider and large picture for the
 * position and images. Finish_Picture changes what the window shows: it clears the large picture,
 * moves the slider to the finish frame of the place, runs the scroll handler, stamps the place
 * number on the picture and refreshes before copying it.
 */
#include "results/print_replay_source.h"

#include <QSlider>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "imaging/lane_settings.h"
#include "replay/event_logo.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "results/print_pictures.h"
#include "results/print_preview.h"
#include "results/results_state.h"
#include "videofile/video_file_handler.h"

namespace kvprint {
namespace {

QString Heat_Id(cls_VideoFile_handler& file) {
  const QString id = file.Heat_ID(1);
  // A heat ID of a single space counts as none and is passed on as the empty text.
  return id == QStringLiteral(" ") ? QString() : id;
}

}  // namespace

QString Event_Logo_File() {
  // A logo that does not read as a picture is left out, as on the screen.
  const Event_Logo logo = Event_Logo::From_Settings();
  return logo.Loaded() ? logo.File() : QString();
}

bool Replay_Print_Source::File_Open() {
  return window_.Station().File().File_open();
}

Head_Facts Replay_Print_Source::Facts() {
  Head_Facts facts;
  cls_VideoFile_handler& file = window_.Station().File();
  facts.file_path = file.File_name();
  facts.date_created = file.DateCreated();
  facts.date_modified = file.DateLastModified();
  facts.event_name = file.Event_name();
  facts.heat_id = Heat_Id(file);
  facts.event_logo_file = Event_Logo_File();
  return facts;
}

std::vector<Print_Row> Replay_Print_Source::Rows() {
  return Rows_Of(kvres::Fill_Results(g_Results.Lane_Active_Heat_Array,
                                     g_Results_State.Heat_Start_Correction,
                                     Heat_Id(window_.Station().File())));
}

int32_t Replay_Print_Source::Position() {
  return window_.Slider_play->value();
}

QImage Replay_Print_Source::Picture() {
  // copy() gives an image of its own, so later drawing in the window does not change what was
  // returned.
  return window_.Picture_large->Picture().copy();
}

QImage Replay_Print_Source::Finish_Picture(int16_t place) {
  window_.Picture_large->Cls();
  // The slider value is set in code, so the scroll handler is called by hand next.
  window_.Slider_play->setValue(Module_Kavelund::Go_to_Goal_field(place));
  window_.Slider_play_Scroll();
  // The place number goes straight into the picture's image, before the refresh shows it.
  Print_Place_string(*window_.Picture_large->DC()->Image(), QString::number(place));
  window_.P_Large_refresh();
  return window_.Picture_large->Picture().copy();
}

}  // namespace kvprint
