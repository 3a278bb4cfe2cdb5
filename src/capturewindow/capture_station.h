#pragma once
// The capture station: the three heat panels and their two selections, the
// event name and capture folder, New file, the heat start and the camera.
// It holds the capture object and the one file object that heat files are
// created and recorded with. No widgets: the capture window shows what the
// station holds and hands it the operator's clicks; the station answers
// through the dialog seam and its signals. Everything runs on the UI thread,
// except the disk writes: a new heat file with its header, a segment's
// records, its header rewrite and data sync, a start or abort written into
// the header, go to the writer thread (kv::Write_Behind) in their order, and
// the settings to their own (Non_dependant::Set_Ini_String), so frames keep
// coming and clicks are answered while a disk is slow. What is confirmed is
// kept: a start is shown written and told to the start PC once the writer
// reports it on the disk and [active_heats] on the disk holds it; an abort
// is told once [active_heats] on the disk no longer holds the start; a
// finished heat leaves [active_heats] once the writer reports its last
// segment on the disk. The shut-down waits for what the writers hold.
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "capturewindow/heat_panel.h"
#include "capturewindow/remote_station.h"
#include "core/capture_control.h"
#include "videofile/write_behind.h"

class QTimer;
class View_State;
class cls_Capture_HDMI;
class cls_VideoFile_handler;

namespace kv {

class Capture_Neighbours;
class Start_PC_Link;
struct Active_Heat_Value;

// Who holds a capture segment open: the Capture button, the control box's
// capture switch, a script (the self-test). The segment runs while any of
// them holds it.
enum class Capture_Holder : uint8_t { Button = 1, Switch = 2, Script = 4 };

// A heat's start: taken by the handler that received the signal (button,
// control box, socket) as it reads it, before anything else runs; a start
// handled later from a queue carries it.
struct Start_Stamp {
  int32_t local = 0;  // ms since local midnight when the signal arrived
  // When the camera took the last picture at or before the signal, also
  // one that had not reached the frame handler yet.
  int64_t tick = 0;
  uint32_t tick32 = 0;       // the same as a file stores it
  int32_t events = 0;        // that picture's number among the run's frames
  bool substituted = false;  // no frame yet: the signal's tick stands in
  // The signal's own tick. Until a picture after it is known
  // (events_basis), `events` is the newest stamped picture's at or
  // before it and the pictures still to come settle it (kv::Start_Count).
  uint32_t signal32 = 0;
  Count_Basis events_basis = Count_Basis::kOpen;
};

}  // namespace kv

class Capture_Station : public QObject, public kv::Capture_Control {
  Q_OBJECT

 public:
  static constexpr int kPanels = 3;
  // The active capture heat before the window's load selects panel 0.
  static constexpr int kNoPanel = 9;
  static constexpr int64_t kNewFileDebounceMs = 2000;

  // `heat_view`: the live preview's lanes, goal line, top delimiter and
  // options, which every new heat file takes.
  explicit Capture_Station(View_State& heat_view, QObject* parent = nullptr);
  ~Capture_Station() override;

  // ---- Panels and the two selections ----
  const kv::Heat_Panel& Panel(int index) const;
  int Active_Capture_Heat() const { return m_Active_Capture_Heat; }
  int Active_Start_Heat() const { return m_Active_Start_Heat; }
  // No panel is the active capture heat, so the next selection recolours all.
  void Clear_Selection() { m_Active_Capture_Heat = kNoPanel; }
  // The capture window unloaded: a running segment ends (its header gets the
  // counters), then every panel is as a new station has it, none selected.
  // Nothing is written to the settings: a heat left started keeps its
  // "started" value and is offered back at the window's next first
  // activation, as after an abnormal end.
  void Forget_Panels();
  // Makes the panel the active capture heat and the start heat; nothing
  // when it already is the active capture heat.
  void Set_Active_heat(int index);
  void Set_Active_Heat_Start(int index);
  void Set_Heat_ID(int index, const QString& id);
  // The panel's size text: "0 MB" without a file, else segments "/" MiB "MB".
  void Update_File_Size(int index);
  static QString Size_Text(int16_t segments, int64_t bytes);
  void Arrange_Frames();

  // The live preview's view as the settings hold it (its lanes, goal line,
  // top delimiter and options), so that new heats take it before the
  // preview was ever opened.
  void Load_Heat_View();
  View_State& Heat_View() { return m_Heat_View; }

  // ---- Event name, capture folder, timing correction ----
  void Load_Event_name();
  // Stores the typed name and reads it back (an empty one reads "NOEVENT").
  void save_Event(const QString& typed);
  QString Event_Name() const;
  void Load_capture_folder();
  // The folder New file writes to; "NoFolder" when none is set.
  QString Capture_Folder() const { return m_Capture_Folder; }
  // The folder dialog; a chosen folder is stored and becomes the replay
  // side's folder too. Cancel changes nothing.
  void Choose_Capture_Folder();
  void Enter_Timing_Correction();

  // ---- New file and the heat start ----
  void New_File(int index);
  // The start of a signal that arrived at tick `arrival` (none: now; see
  // kv::Start_Stamp).
  kv::Start_Stamp Take_Start_Stamp(std::optional<uint32_t> arrival = std::nullopt);
  void Handle_Start_Event(int index, bool remote, const kv::Start_Stamp& stamp);
  // The panel's Start button: stamped now, then handled.
  void Start_Heat(int index);
  // The start from the start PC or the control box: the same start, but no
  // box opens; refusals come back for the input to answer in its own way.
  // A start that goes to its file is taken (Done): it is told started, or
  // refused (see the error report), once the writer has it on the disk.
  kv::Heat_Answer Start_Without_Box(int index, kv::Start_Source source,
                                    const kv::Start_Stamp& stamp);
  // The panel's start is on its way to its file, not yet shown or told.
  bool Start_Pending(int index) const { return Pending(index).start.has_value(); }
  // The panel's finished heat is still on its way to the disk: it stays in
  // [active_heats], and the panel takes no new file, until it is there.
  bool Finish_Pending(int index) const { return Pending(index).finish.has_value(); }
  // The panel's new heat file is on its way to the disk: a start, an abort
  // or a finish of the heat waits for it.
  bool Create_Pending(int index) const { return Pending(index).create.has_value(); }

  // ---- Heats left started by an earlier run ----
  // Takes the heat back into its panel: path (red), heat ID, local start and
  // its label, the record size; the panel becomes the active heat. The
  // capture clock has no start for it. Its file's header is brought in line
  // with the records the abnormal end left, and the size label shows them.
  // A file that holds no start (its start never reached it) comes back not
  // started, and [active_heats] no longer offers it.
  void Reload_Heat(int index, const kv::Active_Heat_Value& heat);
  // Heats aborted before the program ended ([active_heats] names the file,
  // not started): a file that still holds the start, because the change
  // did not reach it, has it taken out, and every header counts its whole
  // records. Runs before the started heats are offered back.
  void Align_Aborted_Heats();
  // The settings still hold a started heat.
  bool Started_Heats_Left() const;
  // Every started heat back into its panel.
  void Reload_Started_Heats();
  // The records of all panels forgotten.
  void Forget_Started_Heats();

  // ---- Camera ----
  void Set_Capture_Rotate(bool rotate) { m_Capture_Rotate = rotate; }
  // Creates the capture object the first time; rotate flag, crop, cropping on.
  void Set_OBJ_Capture_Crop();
  // Opens the saved source; false when it was not found (the selection is
  // offered, or "No video source selected!" after a cancelled selection).
  bool Set_Source_and_Property();
  // Runs the camera; g_Capture.Capturing follows whether it really runs.
  bool Start_Camera();
  void Stop_Capture() override;
  void Terminate_obj_Capture_HDMI();
  void Release_Capture_Object() override { Terminate_obj_Capture_HDMI(); }
  void Pause_Camera(bool paused);
  bool Found_Friendly();
  cls_Capture_HDMI* Capture() const { return m_Capture.get(); }

  // ---- Heat files ----
  // The station's file object: New file creates heat files with it and the
  // capture segments record into it.
  cls_VideoFile_handler& Capture_File() { return *m_Capture_File; }
  // Ends a running segment first (its header gets the counters), then waits
  // until the writer has put everything on the disk.
  void Close_Capture_File() override;

  // ---- Capture segments ----
  // A segment of the panel's heat file; a start while one runs only adds
  // its holder. The segment ends when its last holder lets go. `moment`:
  // the tick the holder took hold (the press, the box's reading of the
  // switch; none: now): the pictures taken since, still waiting for the UI
  // thread, are the segment's, and those it handled before it got here are
  // counted and told.
  void Handle_Capture_Start(int index, kv::Capture_Holder holder = kv::Capture_Holder::Button,
                            std::optional<uint32_t> moment = std::nullopt);
  void Handle_Capture_End(int index, kv::Capture_Holder holder = kv::Capture_Holder::Button);
  // The self-test's hooks: New file and a local start of the first panel,
  // a segment of the active capture heat.
  void Auto_New() { New_File(0); }
  void Auto_Start() { Start_Heat(0); }
  void Auto_Capture_start();
  void Auto_Capture_end();
  // Ends the running segment whoever holds it (role switch, unload, exit).
  void End_Running_Segment();
  bool Segment_Running() const { return m_Segment_Running; }
  int32_t Frames_Written() const { return m_Frames_Written; }
  // The heat file the running segment records into; empty when none runs.
  QString Segment_File() const { return m_Segment_Running ? m_Segment_File : QString(); }
  // Free bytes a segment start asks for: ten seconds of records at 50 fps.
  static constexpr int64_t kSegmentRecordsFree = 500;
  // How often a running segment looks whether its file is still the one at
  // its path (a stat, off the frame path).
  static constexpr int kFileWatchMs = 500;
  // The running segment's file is still the file at its path; when it is
  // not (deleted, its folder removed, its disk unmounted), the segment stops
  // writing to it, the panel shows it and the operator is told at once.
  // Runs every kFileWatchMs while a segment records, and as it ends.
  void Check_Segment_File();

  // ---- The frame handler ----
  // One frame: heat clocks, the append of a running segment, the monitor
  // and the preview. Never re-entered for the window's parts; a frame that
  // arrives inside it is still recorded.
  void HDMI_event();
  void Update_Heat_Times();

  // ---- Abort and finish ----
  // The operator's abort of the panel's start: asks unless the start PC is
  // connected; `always_ask` asks in any case (Esc). Only one question is
  // ever open; an abort asked for meanwhile is dropped.
  void Handle_Abort(int index, bool always_ask = false);
  // Esc pressed in the capture window: the start heat's abort, asked.
  void Esc_Pressed();
  // The abort without a question (the start PC): the refusal text, or an
  // empty text when the start was taken back.
  QString Abort_Heat(int index);
  bool Abort_Question_Open() const { return m_Abort_Question_Open; }
  // Finish with the Ctrl and Alt keys as they are held now.
  void Finish_Heat(int index);
  void Finish_Heat(int index, bool ctrl, bool alt);
  void Auto_finish() { Finish_Heat(0, false, false); }
  void Clear_Heat(int index);
  // The panel's heat file is gone: it left its path while it recorded, or
  // nothing is at its path now.
  bool Heat_File_Gone(int index) const;
  // The size label of a heat whose file is gone.
  static QString Gone_Text() { return QStringLiteral("File gone"); }

  // ---- Neighbours ----
  void Set_Link(kv::Start_PC_Link* link) { m_Link = link; }
  kv::Start_PC_Link* Link() const { return m_Link; }
  bool Link_Connected() const;
  void Send_Active_Heat_Message();
  // Who answers the station's questions about the windows beside it (not
  // owned); none: the station runs alone.
  void Set_Neighbours(kv::Capture_Neighbours* neighbours) { m_Neighbours = neighbours; }

 signals:
  void Panel_Changed(int index);
  void Selections_Changed();
  void Event_Name_Changed();
  void Capture_Folder_Changed();
  void Beep_Wanted();
  void Preview_Hide_Wanted();
  void Source_Selection_Wanted();
  void Start_Focus_Wanted(int index);
  // Once per handled camera frame, last (the live preview paints on it).
  void Frame_Arrived();
  // The frame's capture tick and interval, before anything else is done
  // with it (the performance window).
  void Performance_Frame(int32_t mill, int32_t delta);
  // Once per handled frame: the camera monitor (arm, frames written).
  void Frame_Handled();
  // A segment began or ended.
  void Segment_Changed();
  // Ctrl+Finish: the finished heat is to be opened for replay.
  void Replay_File_Wanted(const QString& path);
  // A warning on a path that opens no box (a start from the start PC or the
  // control box): shown without stopping anyone.
  void Notice(const QString& text);

 private:
  kv::Heat_Panel& Edit(int index);
  void Changed(int index) { emit Panel_Changed(index); }
  void On_Frame();
  // The frame handler's picture settles the count of each start still
  // waiting for the pictures after its signal.
  void Settle_Start_Counts(uint32_t tick, int32_t events);
  // A start count settled after its start was written goes into the heat
  // file `file` holds (open for a segment), its header written.
  void Write_Settled_Start_Count(cls_VideoFile_handler& file);
  int64_t Now_Tick();
  // New file's steps after the checks: the header built, the file handed to
  // the writer's thread to make; false when it was refused (told).
  bool Hand_New_File_To_Writer(int index, const QString& path);
  void Tell_Create_Failure(int error, const QString& path);
  // The writer made the panel's heat file (error 0), or why not.
  void Heat_File_Made(int index, uint64_t token, const QString& path, int error,
                      const QString& operation);
  void Fill_New_Header(cls_VideoFile_handler& file, const QString& heat_id);
  // What the writer reports of a header change: none, or the failure that
  // kept it from the disk. Called on the writer's thread.
  using Header_Kept = std::function<void(std::optional<kv::Write_Failure>)>;
  // Changes the header of the heat file at `path` through the object that
  // owns it: the running segment's file object when it records this file,
  // else a file object of its own (`id`) that reads the file first. The
  // header is written when `change` returns true, and `kept` is told once
  // it is on the disk, or of the failure that kept it off. False when the
  // file could not be opened (reported).
  bool Change_Heat_File(const QString& path, const QString& id,
                        const std::function<bool(cls_VideoFile_handler&, bool held)>& change,
                        Header_Kept kept);
  // The start handed to the heat's own file; false when it could not be.
  // *had_start: the file held a start already, which stays.
  bool Write_Start(int index, const kv::Start_Stamp& stamp, int32_t threshold, int32_t* room,
                   bool* had_start, Header_Kept kept);
  kv::Heat_Answer Run_Start(int index, bool remote, const kv::Start_Stamp& stamp, bool quiet);
  // A start the panel does not take, and how the operator's own click is
  // told of it.
  struct Start_Refusal {
    kv::Heat_Answer answer;
    enum class Told : uint8_t { Beep_And_Box, Box, Second_Start, Already } told;
  };
  // The refusals that need nothing of the file but its being there.
  std::optional<Start_Refusal> Check_Start(int index);
  void Tell_Start_Refusal(int index, const Start_Refusal& refusal);
  // The start handed to the writer for the heat's own file; a refusal when
  // the file would not take it.
  std::optional<Start_Refusal> Hand_Start_To_File(int index, bool remote,
                                                  const kv::Start_Stamp& given, bool quiet);
  // The JPEG size limit fixed for the heat's records; the limit.
  int32_t Lock_Record_Room(bool quiet);
  // The writer reported the start of `token` on the disk, or why not: the
  // panel shows it and [active_heats] and the start PC have it, or it is
  // refused and told.
  void Start_Kept(int index, uint64_t token, const std::optional<kv::Write_Failure>& failure);
  // A header change the disk refused, told through the error report:
  // "The <change> of <heat> did not reach its file (<operation> failed)",
  // then what follows from it.
  void Tell_Change_Not_Kept(const QString& where, const QString& change, const QString& heat,
                            const kv::Write_Failure& failure, const QString& consequence);
  // The operator's or the start PC's abort of a start that is kept.
  QString Take_Start_Back(int index);
  // "Heat A (12)", for what the operator is told.
  QString Heat_Name(int index) const;
  // The start or abort is taken (started, on its way to the disk, or
  // waiting for its file).
  bool Start_Taken(int index) const;
  // [active_heats] of a finished heat, once its file is on the disk.
  void Finish_Kept(int index, uint64_t token);
  // What the writer reports runs on the UI thread, in order.
  void Report_From_Writer(std::function<void()> report);
  void Run_Writer_Reports();
  void Refuse_Second_Start(int index);
  void Show_Refusal(const QString& text);
  // The capture object takes the station's quality, rotation and rate limit.
  void Apply_Camera_Settings();
  bool Open_File_for_Direct_Append(int index, const QString& path);
  bool Enough_Disk_Space(const QString& path);
  // A refused segment start, told to whoever asked; `style` as the dialogs take it.
  void Refuse_Segment(const QString& text, int style = 0);
  void End_Segment();
  // The segment's header values set and its file closed (queued).
  void Close_Segment_File();
  static QString Gone_Title() { return QStringLiteral("Kavelund heat file gone"); }
  void Append_Frame();
  // A queued write failed (told by the writer's thread): the segment that
  // records the file stops, its header counting the records on disk; a
  // file whose segment had ended gets its header brought in line.
  void Keep_Write_Failure(const kv::Write_Failure& failure);
  void Handle_Write_Failures();
  void Stop_On_Write_Failure();
  // The header of a heat file whose ended segment failed, brought in line
  // with its records in the file's queue on the writer's thread; the panels
  // that show the file get its size once that is on the disk.
  void Align_Ended_Segment_File(const QString& path);
  // A segment the disk stopped while it was held: the pictures that come
  // until its holders let go are not recorded either. They are counted, and
  // the segment's whole loss is told when the hold ends (at once where it
  // ended while the failure was reported).
  void Keep_Stopped_Hold();
  void Count_Unrecorded_Picture();
  void End_Stopped_Hold(uint8_t holders);
  // A failure of the disk told to the operator (kv::Write_Failure::cause).
  void Note_Told(uint64_t cause);
  bool Told(uint64_t cause) const;
  // What a heat file brought in line with its records holds.
  struct Aligned_Heat {
    int16_t segments = 0;
    bool started = false;  // its header holds a start
    bool start_taken_out = false;
    int32_t room = 0;  // JPEG room of a record; 0: never fixed
  };
  // The header of a heat file brought in line with its records (see
  // cls_VideoFile_handler::Align_Header_With_Records), its start taken out
  // when `take_start_out`; nothing when the file could not be opened.
  std::optional<Aligned_Heat> Align_Heat_File(const QString& path, bool take_start_out = false);
  // The panel's size label once the writer has written what it holds now.
  void Show_File_Size_When_Written(int index);
  bool Clear_File_Start(int index);
  // True when the segment's file left its path: the segment has stopped
  // without a further write to it, and the operator was told.
  bool Lose_Segment_If_Gone();
  // A heat whose file is gone: its panel freed, told once (a box, or a
  // notice for the start PC) and logged.
  // What the operator asked of a heat whose file is gone.
  enum class Lost_Heat_Action { Abort, Finish };
  void Release_Lost_Heat(int index, Lost_Heat_Action action, bool quiet);

  View_State& m_Heat_View;
  std::array<kv::Heat_Panel, kPanels> m_Panels;
  int m_Active_Capture_Heat = kNoPanel;
  int m_Active_Start_Heat = 0;
  QString m_Capture_Folder = QStringLiteral("NoFolder");
  std::optional<int64_t> m_Last_New_File_Tick;
  kv::Tick_Extender m_Ticks;
  bool m_Segment_Running = false;
  uint8_t m_Segment_Holders = 0;
  int m_Segment_Panel = 0;
  QString m_Segment_File;
  QTimer* m_File_Watch = nullptr;
  // Heat files that left their path while they recorded: a late failure of
  // their writes is logged, and nothing at their path is touched.
  QStringList m_Gone_Files;
  int32_t m_Frames_Written = 0;
  struct Stopped_Hold {
    bool active = false;
    uint8_t holders = 0;
    int32_t not_recorded = 0;
    int32_t recorded = 0;
    QString file;
  } m_Stopped_Hold;
  // The running segment's write failure is being reported, which lets
  // events run: the pictures and the hold's end that come meanwhile wait
  // for the stop.
  bool m_Stopping = false;
  int32_t m_Segment_Max_JPG_Size = 0;
  int32_t m_Segment_Min_JPG_Size = 999999;
  int16_t m_Reduced_At_Start = 0;
  // Camera deltas of the segment's records, for the rate they show.
  std::vector<int32_t> m_Segment_Deltas;
  std::mutex m_Failures_Mutex;
  std::vector<kv::Write_Failure> m_Write_Failures;
  std::vector<uint64_t> m_Told_Causes;
  // What came for a panel while its start waits for the disk: answered, or
  // done, in order once the start is answered.
  struct Follow_Up {
    enum class Kind : uint8_t { Start, Abort, Finish } kind = Kind::Start;
    bool remote = false;             // the start PC asked
    bool quiet = false;              // no box: the start PC or the control box asked
    bool ctrl = false, alt = false;  // of a Finish
    kv::Start_Stamp stamp;           // of a Start that waits for its file
  };
  // What waits for the writers, per panel. A start is on its way to its
  // file, then to [active_heats]; it is shown and told once both are on the
  // disk.
  struct Pending_Start {
    uint64_t token = 0;
    kv::Start_Stamp stamp;
    int32_t room = 0;
    bool quiet = false;   // no box: the start PC or the control box asked
    bool remote = false;  // the start PC asked
    std::vector<Follow_Up> after;
  };
  struct Pending_Finish {
    uint64_t token = 0;
    QString record;  // the [active_heats] value it leaves
  };
  struct Pending_Create {
    uint64_t token = 0;
    QString path;
    std::vector<Follow_Up> after;
  };
  struct Panel_Pending {
    std::optional<Pending_Start> start;
    std::optional<Pending_Finish> finish;
    std::optional<Pending_Create> create;
  };
  // What waited for the heat file, in order, once it is made (`refusal`:
  // none) or not.
  void Run_Waiting_For_File(int index, const Pending_Create& create,
                            const std::optional<QString>& refusal);
  // [active_heats] has the start of `token` (or was told as not taking it).
  void Start_Recorded(int index, uint64_t token);
  void Refuse_Unkept_Start(int index, const Pending_Start& start, const kv::Write_Failure& failure);
  // The start is refused as `text` says, to whoever asked, and what waited
  // for it is answered.
  void Refuse_Pending_Start(int index, const Pending_Start& start, const QString& text);
  void Confirm_Start(int index, const Pending_Start& start);
  // What waited for the start, in order: a second start hears what the
  // first heard (`refusal`: the refusal it heard; none: started), an abort
  // takes the start back, a finish finishes.
  void Answer_Follow_Ups(int index, const Pending_Start& start,
                         const std::optional<QString>& refusal);
  // The panel's start label while its start waits for the disk.
  static QString Start_Waits_Text() { return QStringLiteral("Waiting for disk"); }
  QString Abort_Heat(int index, bool remote);
  // Until neither writer holds a start, a finish or a report of the panels.
  void Settle_Pending();
  const Panel_Pending& Pending(int index) const;
  Panel_Pending& Edit_Pending(int index);
  std::array<Panel_Pending, kPanels> m_Pending;
  uint64_t m_Last_Token = 0;
  std::mutex m_Reports_Mutex;
  std::deque<std::function<void()>> m_Writer_Reports;
  int32_t m_Frame_Parity = 0;
  // The capture ticks of the last pictures handled while no segment ran:
  // those a segment started late should have had.
  std::deque<uint32_t> m_Unrecorded_Ticks;
  static constexpr size_t kUnrecorded_Kept = 3000;
  void Note_Unrecorded_Picture();
  void Tell_Unrecorded_Since(uint32_t moment);
  bool m_In_Frame = false;
  bool m_Abort_Question_Open = false;
  // Who asked for the segment being started (its refusals are told to them).
  kv::Capture_Holder m_Starting_Holder = kv::Capture_Holder::Button;
  bool m_Capture_Rotate = false;
  std::unique_ptr<cls_Capture_HDMI> m_Capture;
  std::unique_ptr<cls_VideoFile_handler> m_Capture_File;
  kv::Start_PC_Link* m_Link = nullptr;
  kv::Capture_Neighbours* m_Neighbours = nullptr;
};
