#pragma once
// The capture station's frame source. It owns the camera (through the
// capture component), starts, pauses and stops it, and turns every frame
// into a cropped, size-limited JPEG with its time stamps: the frame work
// (Capture_Frame_Work, on the camera delivery's worker thread) checks,
// stamps and counts the frame, measures the frame rate, cuts the centred
// crop and compresses it under the JPEG size control, and gives the camera
// its buffer back; the finished frame waits in memory (bounded) until the UI
// thread takes it, in order, and raises HDMIreceived, during which the
// frame's JPEG, stamps, crop picture and (for a camera on its side) turned
// picture are current. It also keeps the RAM frame buffer and draws the
// heartbeat arm. Apart from the frame work, everything runs on the UI thread.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "capture/capture_frame_work.h"
#include "capture/capture_settings.h"
#include "capture/frame_crop.h"
#include "capture/frame_rate.h"
#include "capture/jpeg_size_control.h"
#include "capture/video_buffer.h"
#include "imaging/device_context.h"
#include "platform/capture_adapter.h"

class cDIBSection;
class mIntelJPEGLibrary;

class cls_Capture_HDMI : public QObject, public kv::IVideoCapEvent {
  Q_OBJECT

 public:
  // Makes the camera the program uses (kv::CreateCaptureComponent) and
  // registers the object as its frame sink.
  explicit cls_Capture_HDMI(QObject* parent = nullptr);
  // The same with a given camera (tests, benchmarks).
  explicit cls_Capture_HDMI(std::unique_ptr<kv::CaptureComponent> camera,
                            QObject* parent = nullptr);
  // Stops the camera, empties the RAM buffer and unregisters the sink.
  ~cls_Capture_HDMI() override;
  cls_Capture_HDMI(const cls_Capture_HDMI&) = delete;
  cls_Capture_HDMI& operator=(const cls_Capture_HDMI&) = delete;

  // The capture component: source selection and its queries go through it.
  kv::OrvoCap5& Capture_Component() { return *oCapture; }

  // ---- Settings and run states ----
  void Set_Settings(const kv::CaptureSettings& settings);
  const kv::CaptureSettings& Settings() const { return m_Settings; }
  void ID_string(const QString& id) { m_ID_string = id; }
  // Starts the camera for a new run: counters, rate marks and the RAM buffer
  // cleared, the source format read again from the first frame. On an object
  // already running in the same format and rate limit nothing changes, so a
  // window activation keeps counters, lock and rates; another limit starts
  // a new run. A failure is reported and
  // gives false; the object is then not running.
  bool Capture_Run();
  void Stop_Capture();
  void Pause_Capture();
  // Runs a paused camera again; nothing is reset.
  void UnPause_Capture();
  void UnAdvise();
  void SaveGraf();
  bool Is_Running() const { return m_is_Running; }
  bool Is_Paused() const { return m_Paused; }
  QString Last_Error() const { return m_LastError; }
  // Why the last refused set_HDMI_Crop or lock was refused.
  QString Refusal() const { return m_Refusal; }
  // A heat is being recorded: the crop may not change under it, and frames
  // lost because the UI thread fell too far behind are told (once for each
  // recording; otherwise only logged).
  void Heat_Recording(bool recording);
  void Do_log_time(bool v) { m_Do_log_time = v; }
  void NoEvent(bool) {}
  // Filled by the saved-source search; empty and false before it.
  QString MaxInterval() const { return m_MaxInterval; }
  QString MinInterval() const { return m_MinInterval; }
  bool SourcePropFound() const { return m_SourcePropFound; }

  // ---- The saved source ----
  // Reads the saved source from the settings, finds the first of sources
  // 1 .. 10 with its friendly name (exact; a missing number ends the search)
  // and configures it: frame intervals, the 25 fps limit when the settings
  // ask for it, the saved format. Not found: a message and false. A step of
  // the configuration that fails is reported through the error handler and
  // gives false too, so no capture starts on a half-configured source.
  bool Set_Source_from_Saved();
  // Whether a source with the saved name exists (it stays selected);
  // configures nothing and shows nothing. A failing query raises.
  bool Find_Friendly_Name();
  // The source the last lookup found and the format last configured.
  QString Current_FriendlyName() const;
  QString Current_PropertyString() const;

  // ---- Crop and the frame path ----
  void Do_CROP(bool v);
  void Capture_Rotate_RGB(bool v) { m_Capture_Rotate_RGB = v; }
  bool Capture_Rotate_RGB() const { return m_Capture_Rotate_RGB; }
  // Sets the crop size (for a camera on its side, width and height as they
  // lie in the camera's frame). Refused (false, see Refusal) when it is no
  // picture size, does not fit the source, or would change while a heat is
  // recording. The same crop again on a running object changes nothing; a
  // new crop resets the JPEG size control.
  bool set_HDMI_Crop(int16_t crop_x, int16_t crop_y);
  int16_t RGB_width() const { return static_cast<int16_t>(m_Crop_X); }
  int16_t RGB_height() const { return static_cast<int16_t>(m_Crop_Y); }
  int32_t RGB_size() const { return m_RGB_Size; }
  // Top-left corner of the crop in the source frame (valid once the source
  // format is known).
  int32_t Crop_X0() const { return m_Work.Source_Format().x0; }
  int32_t Crop_Y0() const { return m_Work.Source_Format().y0; }

  // A frame handed in directly: worked on and taken here, on this thread.
  void OnRGBEvent(const kv::CaptureFrame& frame) override;
  // The camera's frames: worked on on the delivery's worker thread, taken
  // on the UI thread.
  bool Prepares_Frames() const override { return true; }
  bool Prepare_RGB(const kv::CaptureFrame& frame) override;
  void Finish_RGB(const kv::CaptureFrame& frame) override;
  // Takes the frames that wait for the UI thread now, in order (each raises
  // HDMIreceived), as if it had been free: before a switch the UI thread
  // gets to late acts on the frames taken after it. With `before`, only
  // those the camera took before that tick: a switch's moment, so that those
  // taken since are handled after it. Nothing inside a frame.
  void Take_Waiting_Frames(std::optional<uint32_t> before = std::nullopt);
  // What waits for the UI thread (Capture_Frame_Work::Waiting_State), and its
  // bound in bytes (0: Capture_Frame_Work::kMost_Waiting).
  kv::Capture_Frame_Work::Waiting Waiting() const { return m_Work.Waiting_State(); }
  void Most_Waiting(int64_t bytes) { m_Work.Most_Waiting(bytes); }

  // The current frame's stamps and counts (the last frame taken's, between frames).
  int32_t last_Capture_mill() const { return static_cast<int32_t>(m_Stamps.mill); }
  int32_t last_Capture_local() const { return m_Stamps.local; }
  // The interval since the previous frame; 0 when below 0 or above 10000.
  int32_t last_Capture_delta() const;
  int32_t Raw_Capture_Delta() const { return m_Stamps.delta; }
  int32_t HDMI_events() const { return m_Stamps.events; }
  // The last picture the camera took at or before `tick` (a start's): its
  // stamp and frame count, also while it is still on its way here, and for
  // a start read long after its signal; none while the run has no frame.
  // Any thread.
  std::optional<kv::Grid_Picture> Picture_At(uint32_t tick) const {
    return m_Work.Picture_At(tick);
  }
  int32_t HDMI_10_mill() const { return m_Stamps.rate.HDMI_10_mill(); }
  const kv::FrameRateMeter& Rate() const { return m_Stamps.rate; }
  int16_t Running_Fps() const { return static_cast<int16_t>(m_Stamps.rate.Running_Fps()); }
  float Measured_fps() const { return m_Stamps.rate.Measured_fps(); }
  QString HDMI_Sample_Dimensions() const;
  // How the camera hands its frames over (read from the first frame of a run).
  kv::PixelLayout Source_Layout() const { return m_Work.Source_Format().layout; }
  // Frames refused because their size, layout or length was not the
  // source's format (or the crop did not fit it) since the object was made.
  int32_t Refused_Frames_Num() const { return m_Work.Refused(); }
  float Arm_Counter() const { return m_Stamps.arm; }

  // The crop of the current frame as a 24-bit picture, and the crop turned
  // by 90 degrees (a camera on its side), made from the frame's JPEG when
  // first asked for during HDMIreceived (by the work, for a frame without a
  // JPEG). Afterwards they keep the last frame they were made for.
  const cDIBSection& Crop_Picture();
  const cDIBSection& Rotated_Picture();
  // Someone shows the newest picture (the live preview): it is made beside
  // each JPEG, off the UI thread.
  void Pictures_Wanted(bool wanted);
  // The newest picture to show (the turned one for a camera on its side),
  // with the frame count of its frame: while Pictures_Wanted, the newest the
  // work made, ahead of the current frame when frames wait for the UI
  // thread; otherwise (or before the first) the current frame's. Call it
  // during HDMIreceived.
  const cDIBSection& Newest_Picture(int32_t* events = nullptr);

  // ---- JPEG size control ----
  // Fixes the JPEG size limit at 1.2 times the largest JPEG seen since the
  // crop was set. Refused (false, see Refusal) before any frame was
  // compressed; the camera keeps running either way.
  bool Lock_Max_Direct_Compressed_size();
  // The control's figures count every frame compressed so far, which may
  // be a frame or two ahead of the one in HDMIreceived.
  int32_t JPG_Compression_Threshold() const { return m_Work.Jpeg().Threshold(); }
  int32_t Max_Seen_Compressed_Size() const { return m_Work.Jpeg().Max_Seen(); }
  int32_t Min_Seen_Compressed_Size() const { return m_Work.Jpeg().Min_Seen(); }
  // The current frame's JPEG: its bytes and length (0: this frame has none,
  // it was dropped or its encoding failed).
  const uint8_t* Last_JPG_addr() const { return m_Last_JPG_addr; }
  int32_t Last_JPG_Compressed_Size() const { return m_Last_JPG_Size; }
  int32_t JPEG_Capacity() const { return m_JPEG_Capacity; }
  int16_t Last_used_JPG_quality() const { return m_Last_JPG_Quality; }
  int32_t Direct_Compressed_Num() const { return m_Work.Jpeg().Compressed_Num(); }
  int32_t Max_Direct_Compressed_size() const { return 0; }
  // Extra encodings at lowered quality since the reset (16-bit, saturating).
  int16_t Reduced_Quality_Num() const;
  // Frames handed on without a JPEG since the reset.
  int32_t Dropped_Frames_Num() const { return m_Work.Jpeg().Dropped_Num(); }
  float JPG_Size_Sum() const { return m_Work.Jpeg().Size_Sum(); }
  // The quality frames start from (the setting, 80 for 0).
  int16_t JPEG_Quality() const;

  // ---- RAM frame buffer ----
  enum class StoreResult {
    kKept,        // a new item holds the frame
    kRefilled,    // a ring item holds it now
    kNoFrame,     // no frame in hand (none since the start, or outside HDMIreceived)
    kNoPicture,   // the frame has no picture to keep (no JPEG)
    kOverBudget,  // not kept: the buffer is full; write this frame and the next directly
  };
  void Direct_Compress(bool v) { m_Direct_Compress = v; }
  bool Direct_Compress() const { return m_Direct_Compress; }
  void Post_linear(bool v);
  void MaxFrames(int32_t n);
  int32_t MaxFrames() const { return m_MaxFrames; }
  int32_t Buff_Num() const { return m_Buffers.Count(); }
  bool Buffer_Filled() const { return m_Buffer_Filled; }
  int32_t Store_Index() const { return m_Store_Index; }
  // Keeps the current frame; call it from HDMIreceived.
  StoreResult Store_HDMI_Buffer();
  kv::CaptureFrameBuffers& Frame_Buffers() { return m_Buffers; }

  // ---- Heartbeat arm ----
  // Clears the box to `back` and draws the arm of the current frame count.
  void Draw_Running_Arm_2(kv::DeviceContext& box, kv::ColorRef colour,
                          kv::ColorRef back = 0xFFFFFF);

 signals:
  // Once for every frame the object has finished.
  void HDMIreceived();

 private:
  void Advise();
  // Raises with the component's reason when a step of the source lookup failed.
  void Must(bool done, const QString& step);
  // The number of the first source named as saved (0: none); *last_name is
  // the name the component gave last.
  int Select_Saved_Source(QString* last_name);
  void Configure_Found_Source(int n, const QString& name);
  void Set_Up_Crop(int32_t crop_x, int32_t crop_y);
  // Tells the frame work whether the turned picture has the crop's turned size.
  void Turned_Picture_Set_Up();
  // Takes what the frame work made of the frame and raises HDMIreceived.
  void Take_Frame(kv::Frame_Result& result);
  // Frames lost since the last frame taken, told or logged.
  void Tell_Frames_Lost();
  void Turned_Picture_Misfit();
  void Clear_Buffers();
  // Shows a message after the frame callback has returned, never inside it.
  void Report_Later(const QString& text);
  void Report_Codec_Error(const QString& description, int number);

  std::unique_ptr<kv::OrvoCap5> oCapture;
  int32_t m_Cookie = 0;
  QString m_LastError;
  QString m_Refusal;
  bool m_is_Running = false;
  bool m_Paused = false;
  bool m_Heat_Recording = false;
  bool m_Do_log_time = false;
  QString m_ID_string;
  QString m_MaxInterval, m_MinInterval;
  bool m_SourcePropFound = false;
  kv::CaptureSettings m_Settings;
  // The rate limit the running camera was started with.
  bool m_Run_Limit_25_Fps = false;

  // The format the source was asked for at the last start.
  std::optional<kv::VideoFormat> m_Video_Info;

  // Crop.
  bool m_Crop_Set = false;
  int32_t m_Crop_X = 0, m_Crop_Y = 0, m_RGB_Size = 0;
  bool m_Capture_Rotate_RGB = false;
  bool m_Pictures_Wanted = false;
  std::unique_ptr<cDIBSection> m_Crop_DIB;
  std::unique_ptr<cDIBSection> m_Rotated_DIB;
  bool m_In_Frame = false;  // during the callback of a frame
  bool m_Crop_Due = false;  // the crop picture is not yet made for it
  bool m_Rotate_Due = false;
  int32_t m_Cut_W = 0, m_Cut_H = 0;  // the crop of the frame in hand
  std::unique_ptr<mIntelJPEGLibrary> m_Picture_Codec;
  // The newest picture the work made for showing, with its frame count.
  std::unique_ptr<cDIBSection> m_Shown_Crop, m_Shown_Turned;
  bool m_Shown_Turned_Made = false;
  int32_t m_Shown_Events = 0;
  bool m_Rotate_Reported = false;
  bool m_Codec_Error_Shown = false;
  uint32_t m_Lost_Seen = 0;  // frames lost past the waiting bound, as last told
  bool m_Loss_Told = false;

  // The frame work, and the current frame's stamps and counts taken from it.
  kv::Capture_Frame_Work m_Work;
  kv::Frame_Stamps m_Stamps;

  // The current frame's JPEG.
  std::vector<uint8_t> m_JPEG_Buffer;
  const uint8_t* m_Last_JPG_addr = nullptr;
  int32_t m_Last_JPG_Size = 0;
  int16_t m_Last_JPG_Quality = 0;
  int32_t m_JPEG_Capacity = 0;

  // RAM buffer.
  kv::CaptureFrameBuffers m_Buffers;
  bool m_Direct_Compress = false;
  bool m_Post_linear = false;
  int32_t m_MaxFrames = 0;
  int32_t m_Store_Index = 0;
  int32_t m_Highest_Object = 0;
  bool m_Buffer_Filled = false;
  bool m_Budget_Reported = false;
};
