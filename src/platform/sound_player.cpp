#include "platform/sound_player.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kv {
namespace {

// One sound at a time through GStreamer; each cuts the one before it.
class Gst_Sound {
 public:
  bool Play(const QByteArray& wav, bool wait) {
    Stop();
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    GError* err = nullptr;
    pipeline_ = gst_parse_launch(
        "appsrc name=src ! wavparse ! audioconvert ! audioresample ! autoaudiosink", &err);
    if (err) {
      g_error_free(err);
      Stop();
      return false;
    }
    if (!pipeline_) return false;
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
    GstBuffer* buf = gst_buffer_new_memdup(wav.constData(), static_cast<gsize>(wav.size()));
    gst_app_src_push_buffer(GST_APP_SRC(src), buf);
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    gst_object_unref(src);
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      Stop();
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
    if (wait || !ok) Stop();
    return ok;
  }

 private:
  void Stop() {
    if (!pipeline_) return;
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
  GstElement* pipeline_ = nullptr;
};

// Sounds play on a thread of the player's own, in order. Making a pipeline
// opens GStreamer (the first time) and the audio device: tens to hundreds of
// milliseconds, and without end where the device's lock is never let go
// (JACK's shared database, left locked by a killed program); the callers are
// the UI thread's starts and link messages. The thread is never waited for
// when the program ends, so a device that hangs cannot hold up the exit.
class Threaded_Sound_Player final : public SoundPlayer {
 public:
  explicit Threaded_Sound_Player(Sound_Backend backend) : queue_(std::make_shared<Queue>()) {
    queue_->backend = std::move(backend);
  }
  ~Threaded_Sound_Player() override {
    {
      std::lock_guard lock(queue_->mutex);
      queue_->stop = true;
    }
    queue_->wake.notify_all();
  }

  bool Play(const QByteArray& wav, bool wait) override {
    if (wav.size() < 44) return false;
    Queue& q = *queue_;
    std::unique_lock lock(q.mutex);
    if (!q.started) {
      q.started = true;
      std::thread([queue = queue_] { Run(*queue); }).detach();
    }
    // A sound not begun yet is cut by this one before it starts.
    while (!q.requests.empty() && !q.requests.back().wait) q.requests.pop_back();
    const uint64_t ticket = ++q.queued;
    q.requests.push_back({wav, wait, ticket});
    q.wake.notify_all();
    if (!wait) return true;
    q.done.wait(lock, [&] { return q.results.count(ticket) > 0; });
    const bool ok = q.results[ticket];
    q.results.erase(ticket);
    return ok;
  }

 private:
  struct Request {
    QByteArray wav;
    bool wait = false;
    uint64_t ticket = 0;
  };
  // Shared with the thread, which may outlive the player.
  struct Queue {
    Sound_Backend backend;  // called on the thread only
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Request> requests;
    std::map<uint64_t, bool> results;  // of the sounds waited for
    uint64_t queued = 0;
    bool started = false;
    bool stop = false;
  };

  static void Run(Queue& q) {
    std::unique_lock lock(q.mutex);
    for (;;) {
      q.wake.wait(lock, [&] { return q.stop || !q.requests.empty(); });
      if (q.stop) return;
      const Request r = std::move(q.requests.front());
      q.requests.pop_front();
      lock.unlock();
      const bool ok = q.backend(r.wav, r.wait);
      lock.lock();
      if (r.wait) {
        q.results[r.ticket] = ok;
        q.done.notify_all();
      }
    }
  }

  std::shared_ptr<Queue> queue_;
};

SoundPlayer* g_player = nullptr;

}  // namespace

std::unique_ptr<SoundPlayer> Make_Threaded_Sounds(Sound_Backend backend) {
  return std::make_unique<Threaded_Sound_Player>(std::move(backend));
}

SoundPlayer& Sounds() {
  // Both left to the system at the end: a pipeline torn down while the
  // program exits could still be opening its device.
  static SoundPlayer& real = *Make_Threaded_Sounds([sound = static_cast<Gst_Sound*>(nullptr)](
                                                       const QByteArray& wav, bool wait) mutable {
                                if (!sound) sound = new Gst_Sound;
                                return sound->Play(wav, wait);
                              }).release();
  return g_player ? *g_player : real;
}

void SetSounds(SoundPlayer* player) {
  g_player = player;
}

}  // namespace kv
