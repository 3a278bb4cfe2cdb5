// Frm_kanot_2: the race time of the picture shown and its timing method,
// the frame number and sample-data texts, and the display menu items.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/neighbour_hooks.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_neighbours.h"
#include "replay/replay_picture.h"
#include "replay/replay_state.h"
#include "replay/step_neighbours.h"
#include "videofile/video_file_handler.h"

namespace {

const QString kForm = QStringLiteral("Frm_kanot_2");

bool File_Shown() {
  return g_Replay_File && g_Replay_File->File_open();
}

QString T(int32_t ms) {
  return Non_dependant::Display_Mill_Time(ms, false);
}

QString N(int64_t v) {
  return QString::number(v);
}

QAction* Checkable_Item(QMenu* menu, const QString& caption, const char* name) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  a->setCheckable(true);
  return a;
}

}  // namespace

Step_Hooks& Step_Neighbours() {
  static Step_Hooks hooks;
  return hooks;
}

void Reset_Step_Neighbours() {
  Step_Neighbours() = Step_Hooks{};
}

void Frm_kanot_2::Build_Step_Controls() {
  // Settings > "Timing calculation method".
  menu_timing = new QMenu(QStringLiteral("Timing calculation method"), this);
  menu_timing->setObjectName(QStringLiteral("menu_timing"));
  item_timing_method->setMenu(menu_timing);
  item_timing_framecount =
      Checkable_Item(menu_timing, QStringLiteral("Frame count"), "item_timing_framecount");
  item_timing_frametimestamp =
      Checkable_Item(menu_timing, QStringLiteral("Frame timestamp"), "item_timing_frametimestamp");
  // The handlers set both marks themselves.
  connect(item_timing_framecount, &QAction::triggered, this,
          [this] { item_timing_framecount_Click(); });
  connect(item_timing_frametimestamp, &QAction::triggered, this,
          [this] { item_timing_frametimestamp_Click(); });

  item_display_sample_data = Checkable_Item(menu_extras, QStringLiteral("Display sample data"),
                                            "item_display_sample_data");
  connect(item_display_sample_data, &QAction::triggered, this, [this] { Slider_play_Scroll(); });
  item_redraw_field = menu_extras->addAction(QStringLiteral("Redraw_field"));
  item_redraw_field->setObjectName(QStringLiteral("item_redraw_field"));
  connect(item_redraw_field, &QAction::triggered, this, [this] { Redraw_Field(); });
  item_auto_for_frame =
      Checkable_Item(menu_debug, QStringLiteral("Test Auto for frame"), "item_auto_for_frame");

  itemLocalheatstart = menu_specials->addAction(QStringLiteral("Set Local heat start"));
  itemLocalheatstart->setObjectName(QStringLiteral("itemLocalheatstart"));
  connect(itemLocalheatstart, &QAction::triggered, this, [this] { itemLocalheatstart_Click(); });

  item_zoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  connect(item_zoom, &QAction::triggered, this, [this] { Zoom_Check_Changed(); });
  Install_Picture_Pointer();

  // The check marks show the timing method in force.
  Show_Timing_Method(kv::Station().Timing);
  connect(&kv::Station(), &kv::Station_Settings::Timing_Changed, this,
          [this](kv::Timing_Method method) { Show_Timing_Method(method); });
}

// ---- Timing method ----

void Frm_kanot_2::Show_Timing_Method(kv::Timing_Method method) {
  item_timing_framecount->setChecked(method == kv::Timing_Method::Framecount);
  item_timing_frametimestamp->setChecked(method == kv::Timing_Method::Frametimestamp);
}

void Frm_kanot_2::Set_Timing_Framecount() {
  kv::Station().Set_Timing(kv::Timing_Method::Framecount);
}

void Frm_kanot_2::Set_Timing_Frametimestamp() {
  kv::Station().Set_Timing(kv::Timing_Method::Frametimestamp);
}

void Frm_kanot_2::item_timing_framecount_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_timing_framecount_Click"), kForm), [this] {
    Set_Timing_Framecount();
    Slider_play_Scroll();
  });
}

void Frm_kanot_2::item_timing_frametimestamp_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_timing_frametimestamp_Click"), kForm), [this] {
    Set_Timing_Frametimestamp();
    Slider_play_Scroll();
  });
}

void Frm_kanot_2::itemLocalheatstart_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("itemLocalheatstart_Click"), kForm), [] {
    if (!File_Shown()) return;
    g_Replay_File->Start_local_mill(1, 38793000);  // 10:46:33,000
    g_Replay_File->Write_XML_Header();
  });
}

// ---- Race time of the picture shown ----

namespace {

Sample_Stamps Stamps_Of(cls_VideoFile_handler& file, int16_t measured_fps) {
  Sample_Stamps s;
  s.measured_fps = measured_fps;
  s.start_events = file.Start_HDMI_events(1);
  s.capture_events = file.Capture_HDMI_events();
  s.start_mill = file.RGB_startmill();
  s.capture_mill = file.QD3_Capture_mill();
  s.capture_local = file.QD3_Capture_local();
  s.field_to_show = file.Field_To_Show();
  return s;
}

}  // namespace

void Frm_kanot_2::Calculate_Timings() {
  if (!File_Shown()) return;
  cls_VideoFile_handler& file = *g_Replay_File;
  Race_Time.Calculate_Timings(Stamps_Of(file, file.Measured_fps()));
}

void Frm_kanot_2::Update_Frame_Time() {
  if (!File_Shown()) return;
  cls_VideoFile_handler& file = *g_Replay_File;
  const int16_t fps = file.Measured_fps();
  const bool done = kv::Trap(kv::OfForm(QStringLiteral("Update_Frame_Time"), kForm), [&] {
    const kv::Station_Settings& settings = kv::Station();
    Race_Time.Update(Stamps_Of(file, fps), settings.Timing, settings.Video_Delay,
                     settings.Marathon_Mode);
    Lbl_elapsed_time->setText(Race_Time.Elapsed_Text());
    Lbl_delta_time->setText(Race_Time.Delta_Label_Text());
  });
  // The time a lane key reads; after a failure it keeps the earlier
  // picture's value, which Current_Time_Valid() then refuses.
  if (done) Current_Time = Race_Time.m_Current_Time;
}

void Frm_kanot_2::Lbl_delta_time_Click() {
  if (!File_Shown()) return;
  Race_Time.Take_Delta_Reference();
  Delta_Reference = Race_Time.m_Delta_Reference;
  Update_Frame_Time();
}

void Frm_kanot_2::Update_frm_label() {
  Lbl_frameno->setText(Replay_Timing::Frame_Number_Text(Slider_play->value()));
}

// ---- Sample data ----

void Frm_kanot_2::Sample_Quality_Beep() {
  if (!item_display_sample_data->isChecked()) return;
  if (g_Replay_File->QD3_Compression_Quality() >= 80) return;
  const Step_Hooks& hooks = Step_Neighbours();
  if (hooks.beep)
    hooks.beep();
  else
    QApplication::beep();
}

QString Frm_kanot_2::Sample_Data_Text() {
  cls_VideoFile_handler& f = *g_Replay_File;
  const Frame_Race_Time& t = Race_Time;
  const int32_t start_events = f.Start_HDMI_events(1);
  const int32_t field_add = f.QD3_Displayed_Field() == 2 ? 20 : 0;
  const QStringList lines = {
      QStringLiteral("Creation date = ") + f.Creation_date(),
      QStringLiteral("Last capture = ") + T(vb::CLng(f.Last_Capture_time())),
      QStringLiteral("Quality = ") + N(f.QD3_Compression_Quality()),
      QStringLiteral("fps = ") + N(f.Measured_fps()) +
          (Field_Mode ? QStringLiteral(" Interlaced") : QStringLiteral(" Progressive")),
      QStringLiteral("JPG size = ") + N(f.QD3_JPEG_Size()),
      QStringLiteral("Start HDMI events = ") + N(start_events),
      QStringLiteral("Start local = ") + T(f.Start_local_Mill_Time(1)),
      QStringLiteral("Start mill = ") + N(t.m_Start_Mill) + QStringLiteral(" / ") +
          T(t.m_Start_Mill),
      QStringLiteral("Capture local = ") + T(f.QD3_Capture_local()),
      QStringLiteral("Capture mill = ") + N(t.m_Capture_Mill) + QStringLiteral(" / ") +
          T(t.m_Capture_Mill),
      QStringLiteral("Elpsd mill = ") + N(t.m_Elapsed_Mill) + QStringLiteral("  ") +
          T(t.m_Elapsed_Mill),
      QStringLiteral("Elpsd mill rounded = ") + N(t.m_Elapsed_Rounded_Mill) +
          QStringLiteral(" / ") + T(t.m_Elapsed_Rounded_Mill),
      QStringLiteral("Rounding mill = ") + N(t.m_Rounding_Mill),
      QStringLiteral("Capture HDMI events = ") + N(f.Capture_HDMI_events()),
      QStringLiteral("Elapsed HDMI events = ") + N(int64_t(f.Capture_HDMI_events()) - start_events),
      QStringLiteral("HDMI events mill = ") + N(t.m_Events_Mill) + QStringLiteral(" / ") +
          T(t.m_Events_Mill),
      QStringLiteral("HDMI events mill_d = ") + T(t.m_Events_Mill),
      QStringLiteral("HDMI events diff = ") + N(int64_t(t.m_Elapsed_Mill) - t.m_Events_Mill),
      QStringLiteral("Elpsd mill frm/field = ") +
          T(vb::CLng(double(f.QD3_Capture_mill()) + field_add - f.RGB_startmill())),
      QStringLiteral("Capture delta = ") + N(f.QD3_Capture_Delta()),
      QStringLiteral("HD Frame  = ") + N(f.QD3_Displayed_Frame()),
      QStringLiteral("HD Field  = ") + N(f.QD3_Displayed_Field()),
      QStringLiteral("RGB checksum =  ") + N(f.RGB_Checksum()),
  };
  return lines.join(QStringLiteral("\r\n"));
}

int Frm_kanot_2::Sample_Data_Font_Size(int picture_width, int picture_height) {
  if (picture_width < 400) return 10;
  return picture_height >= 700 ? 16 : 12;
}

void Frm_kanot_2::Print_Sample_Data() {
  const int w = Picture_large->ScaleWidth(), h = Picture_large->ScaleHeight();
  QFont font(QStringLiteral("Times"));
  font.setPointSize(Sample_Data_Font_Size(w, h));
  const QString text = Sample_Data_Text();
  const QStringList lines = QString(text).remove(u'\r').split(u'\n');
  Picture_large->DC()->Paint([&](QPainter& p) {
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    int text_w = 0;
    for (const QString& line : lines) text_w = std::max(text_w, fm.horizontalAdvance(line));
    const int text_h = fm.height() * int(lines.size());
    const int top = vb::CLng(0.01 * h);
    p.fillRect(0, top, text_w, text_h, QColor(0, 0, 255));
    p.setPen(QColor(255, 255, 0));
    int y = top;
    for (const QString& line : lines) {
      p.drawText(0, y + fm.ascent(), line);
      y += fm.height();
    }
  });
}

// ---- Colour tests after a display ----

void Frm_kanot_2::Display_Colour_Tests() {
  const Step_Hooks& hooks = Step_Neighbours();
  if (hooks.draw_hsl_checked && hooks.draw_hsl_checked()) {
    if (hooks.draw_goal_hsl) hooks.draw_goal_hsl();
    Test_Pixel(m_Mouse_X, m_Mouse_Y);
  }
  if (item_auto_for_frame->isChecked() && hooks.test_auto_lanes) hooks.test_auto_lanes(false);
  const auto& visible = Replay_Neighbours().auto_detect_visible;
  if (visible && visible() && hooks.check_all_checked && hooks.check_all_checked() &&
      hooks.test_auto_lanes)
    hooks.test_auto_lanes(true);
}

void Frm_kanot_2::Redraw_Field() {
  if (!File_Shown()) return;
  g_Replay_File->Draw_Current_Field(*Picture_large->DC());
  P_Large_refresh();
}
