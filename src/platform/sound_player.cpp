#include "platform/sound_player.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace kv {
namespace {

class GstSoundPlayer final : public SoundPlayer {
 public:
  ~GstSoundPlayer() override { StopCurrent(); }

  bool Play(const QByteArray& wav, bool wait) override {
    StopCurrent();
    if (wav.size() < 44) return false;
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    GError* err = nullptr;
    pipeline_ = gst_parse_launch(
        "appsrc name=src ! wavparse ! audioconvert ! audioresample ! autoaudiosink", &err);
    if (err) {
      g_error_free(err);
      StopCurrent();
      return false;
    }
    if (!pipeline_) return false;
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
    GstBuffer* buf = gst_buffer_new_memdup(wav.constData(), static_cast<gsize>(wav.size()));
    gst_app_src_push_buffer(GST_APP_SRC(src), buf);
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    gst_object_unref(src);
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      StopCurrent();
      return false;
    }
    GstBus* bus = gst_element_get_bus(pipeline_);
    bool ok = true;
    // Even without waiting, a sink that cannot open shows up within moments.
    GstClockTime limit = wait ? 30 * GST_SECOND : 0;
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, limit, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (msg) {
      ok = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
      gst_message_unref(msg);
    }
    gst_object_unref(bus);
    if (wait || !ok) StopCurrent();
    return ok;
  }

 private:
  void StopCurrent() {
    if (!pipeline_) return;
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
  GstElement* pipeline_ = nullptr;
};

SoundPlayer* g_player = nullptr;

}  // namespace

SoundPlayer& Sounds() {
  static GstSoundPlayer real;
  return g_player ? *g_player : real;
}

void SetSounds(SoundPlayer* player) {
  g_player = player;
}

}  // namespace kv
