#pragma once
// What the capture station does with the USB control box: the start pulse
// (input 0) starts the start heat while the arm switch (input 1) is on, the
// start button (input 2) starts it at once, the capture switch (input 5)
// begins and ends capture segments, and output 0 (the lamp) follows the pulse.
//
// Input changes are queued and handled in order, never dropped: a switch
// flipped while a start is being handled is acted on right after it. After
// the queue has run, the capture switch's real level is compared with the
// level last acted on, so a change the box layer never reported still begins
// or ends the segment. Nothing on this path opens a modal box.
#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>

#include "capturewindow/remote_station.h"
#include "platform/control_box.h"

namespace kv {

// Box inputs and outputs the station uses.
inline constexpr int kStartPulseInput = 0;
inline constexpr int kArmInput = 1;
inline constexpr int kStartButtonInput = 2;
inline constexpr int kCaptureSwitchInput = 5;
inline constexpr int kLampOutput = 0;
// Input changes are ignored this long after the window loaded and after the
// box attached (contacts settle, the operator plugs the box in).
inline constexpr int kBoxHoldOffMs = 5000;

class Control_Box_Handler : public QObject {
  Q_OBJECT
 public:
  Control_Box_Handler(ControlBox& box, Remote_Station& station, QObject* parent = nullptr);

  // m_Form_Load_Time: the window's load tick, start of the first hold-off.
  void Set_Form_Load_Time(uint32_t tick) { form_load_tick_ = tick; }

  // While the test panel is shown the inputs start nothing; they only
  // refresh it. Closing it takes the switches as they stand.
  void Set_Test_Panel_Visible(bool visible);
  bool Test_Panel_Visible() const { return test_panel_visible_; }
  // The lamp test: a mouse button held on the panel's lamp lights output 0.
  void Set_LED_Pressed(bool pressed);
  bool Lamp_Lit() const;

  // At the window's activation: a capture switch left on is pointed out.
  void Check_Capture_Switch();

  bool Type_OK() const { return type_ok_; }

  // The window's box-state button (Command_phidget): no colour (as designed)
  // before the first attach, blue when attached, green once the commands
  // were enabled, black after a detach.
  QColor Indicator_Colour() const { return indicator_; }
  QString Indicator_Tip() const { return indicator_tip_; }

  // What the test panel shows, read from the box.
  struct Panel_View {
    QString attached;  // "Box attached" / "Box not attached"
    QString serial;    // "Serial: N", empty when not attached
    bool box_readable = false;
    bool remote_on = false;   // input 0: Label_remote red, else green
    bool arm_on = false;      // input 1: Shape_on(0) / Shape_off(0)
    bool capture_on = false;  // input 5: Shape_on(1) / Shape_off(1)
    bool button_on = false;   // input 2: Shape_Button(0) red, else green
    bool lamp_lit = false;
  };
  // Display_Control_Box: the panel's content; also drives the lamp.
  Panel_View Display_Control_Box();

 signals:
  void Indicator_Changed();
  // The test panel should refresh (Display_Control_Box).
  void Panel_Changed();
  // A short, non-modal text for the operator (a refused start, a wrong box).
  void Notice(const QString& text);
  // A box start met a heat already started in this run; the start PC is told
  // as for a start from anywhere.
  void Already_Started(int panel);

 private:
  struct Change {
    int index;
    bool state;
    Remote_Station::Start_Call start;  // stamped as it arrived (pulse, button)
    uint32_t read_tick;                // when the box read it
  };
  void On_Attach();
  void On_Detach();
  void On_Input_Change(int index, bool state, uint32_t read_tick);
  void Run_Queue();
  void Handle_Input(const Change& change);
  void Reconcile_Capture_Switch();
  // The switches as they stand now become the resting state: nothing acts
  // on a level the handler did not see change.
  void Rest_At_Current_Levels();
  bool Held_Off() const;
  // read_tick: when the box read the switch; none for a level found without
  // its change.
  void Capture_Switch(bool on, std::optional<uint32_t> read_tick = std::nullopt);
  void Box_Start(const Change& change);
  void Set_Phidget_State(int output, bool state);
  void Update_Control_Box_Led();
  void Set_Indicator(const QColor& colour, const QString& tip);
  bool Input(int index) const;

  ControlBox& box_;
  Remote_Station& station_;
  uint32_t form_load_tick_ = 0;
  uint32_t attach_tick_ = 0;
  bool attached_once_ = false;
  bool type_ok_ = false;
  bool test_panel_visible_ = false;
  bool led_pressed_ = false;
  bool start_input_at_arm_ = false;
  bool busy_ = false;
  // Input levels as the handled changes left them, in arrival order.
  std::array<bool, ControlBox::kInputs> levels_{};
  bool capture_level_acted_ = false;
  std::deque<Change> queue_;
  QColor indicator_;
  QString indicator_tip_ = QStringLiteral("Control box not attached");
};

}  // namespace kv
