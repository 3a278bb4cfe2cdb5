// Frm_kanot_2: the column of framed controls right of the picture, its
// captions and its marathon shape.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <array>

#include "core/error_trap.h"
#include "replay/control_column.h"
#include "replay/end_cut_label.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"

using namespace Frm_kanot_2_Parts;

namespace {

// The design's fonts. Arial stands for the desktop's small sans serif: its
// metrics fit the column's designed widths.
QFont Column_Font(double points, bool bold = false) {
  // A new QFont is returned by value on each call, so every widget that takes it gets its own size
  // and weight; setPointSizeF is used because the sizes below include fractions such as 8.25.
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// The column's base size: Build_Column gives it to Frame_Controls and to every caption label in
// the time frame.
constexpr double kCaptionPoints = 8.25;
constexpr double kDisplayPoints = 12;
constexpr double kElapsedPoints = 14.25;
// The marathon shape shows the elapsed value at 12 points bold, smaller than the sprint's 14.25;
// Sprint_Options puts kElapsedPoints back.
constexpr double kMarathonElapsedPoints = 12;

// The controls of the sprint column that the marathon shape hides.
std::array<QWidget*, 7> Sprint_Only(const Frm_kanot_2& w) {
  // Cmd_play must stay in this list, because Sprint_Options reads Cmd_play's hidden state to tell
  // whether the marathon shape is on. Chk_reverse_lanes is not listed: Build_Column hides it and
  // Marathon_Options hides it again, but neither shape shows it.
  return {w.Chk_Show_lanemarks, w.Chk_Flip_Lanemarks, w.lbl_starttime, w.Label_start_time,
          w.Label_Delta_time,   w.Lbl_delta_time,     w.Cmd_play};
}

}  // namespace

void Frm_kanot_2::Build_Column(QWidget* surface) {
  // Every control below is a child of Frame_Controls or of one of its frames, and none is given a
  // place here; Place_Column sets all geometry from column_. Cmd_play is not built here, but
  // Place_Column and Sprint_Only use it.
  Frame_Controls = Named(new QWidget(surface), "Frame_Controls");
  // This font is also what the loop at the end of the method copies to each child that has no font
  // of its own.
  Frame_Controls->setFont(Column_Font(kCaptionPoints));
  // The frames' captions sit on their top edge, where the design's places
  // of the controls inside them leave room for them.
  Frame_Controls->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 7px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0px 2px; }"));

  Label_Program_version = Named(new QLabel(Frame_Controls), "Label_Program_version");

  frm_File_data =
      Named(new QGroupBox(QStringLiteral("File data"), Frame_Controls), "frm_File_data");
  // Mouse tracking sends this frame move events even with no button held, and the filter passes
  // its events to this window's eventFilter.
  frm_File_data->setMouseTracking(true);
  frm_File_data->installEventFilter(this);
  Lbl_Frame_size = Named(new QLabel(frm_File_data), "Lbl_Frame_size");
  Lbl_filesize = Named(new QLabel(frm_File_data), "Lbl_filesize");
  Shape_circle = Named(new QLabel(frm_File_data), "Shape_circle");
  // The 6px corner radius makes the red label a disc only when its placed box is about 12 pixels
  // square.
  Shape_circle->setStyleSheet(QStringLiteral("background: red; border-radius: 6px;"));

  Frm_options = Named(new QGroupBox(QStringLiteral("Options"), Frame_Controls), "Frm_options");
  Frm_options->setMouseTracking(true);
  Frm_options->installEventFilter(this);
  // Each check box is parented to Frm_options, starts in the given checked state, and has its
  // events filtered by this window.
  auto box = [this](const QString& caption, const char* name, bool checked) {
    auto* b = Named(new QCheckBox(caption, Frm_options), name);
    b->setChecked(checked);
    b->installEventFilter(this);
    return b;
  };
  Chk_Show_lanemarks = box(QStringLiteral("Show lane markers"), "Chk_Show_lanemarks", true);
  Chk_Flip_Lanemarks = box(QStringLiteral("Flip lane markers"), "Chk_Flip_Lanemarks", false);
  Chk_reverse_lanes = box(QStringLiteral("Reverse lanes"), "Chk_reverse_lanes", false);
  // It is still built and placed, so column_ keeps a place for it, but it stays hidden in both
  // shapes.
  Chk_reverse_lanes->hide();
  Chk_Show_Goalline = box(QStringLiteral("Show goalline"), "Chk_Show_Goalline", true);
  Chk_invert_goalline = box(QStringLiteral("Invert goalline"), "Chk_invert_goalline", false);

  Frm_time = Named(new QGroupBox(QStringLiteral("Time"), Frame_Controls), "Frm_time");
  // Captions and values alike end at the frame's right, as the design has them.
  auto label = [this](const char* name, const QString& caption, const QFont& font) {
    auto* l = Named(new QLabel(caption, Frm_time), name);
    l->setFont(font);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  // Built once and copied into each label, so all captions share one size and all values another.
  const QFont caption = Column_Font(kCaptionPoints);
  const QFont display = Column_Font(kDisplayPoints);
  Lbl_heatID = label("Lbl_heatID", QStringLiteral("Heat ID"), caption);
  // A heat ID too long for the column shows its start, where the round is.
  Label_heatID = Named(new End_Cut_Label(Frm_time), "Label_heatID");
  // Set here by hand because this label is not made by the label lambda, which would otherwise
  // give it the same alignment.
  Label_heatID->setFont(display);
  Label_heatID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbl_starttime = label("lbl_starttime", QStringLiteral("Start time"), caption);
  // Value labels start with no text.
  Label_start_time = label("Label_start_time", QString(), display);
  Label_elapsed_time = label("Label_elapsed_time", QStringLiteral("Elapsed time"), caption);
  Lbl_elapsed_time = label("Lbl_elapsed_time", QString(), Column_Font(kElapsedPoints, true));
  Label_Delta_time = label("Label_Delta_time", QStringLiteral("Delta time"), caption);
  Lbl_delta_time = label("Lbl_delta_time", QString(), display);
  // Of the value labels, only this one has its events sent to this window's filter.
  Lbl_delta_time->installEventFilter(this);
  Label_video_field = label("Label_video_field", QStringLiteral("Video field"), caption);
  Lbl_frameno = label("Lbl_frameno", QString(), display);

  Frm_play = Named(new QGroupBox(QStringLiteral("Video Scroll"), Frame_Controls), "Frm_play");
  Slider_play = Named(new QSlider(Qt::Horizontal, Frm_play), "Slider_play");
  Slider_play->setMinimum(0);
  // The range 0 to 10 is only where the slider starts. item_step_forward_Click stops at whatever
  // maximum is in force.
  Slider_play->setMaximum(10);
  Slider_play->installEventFilter(this);

  // This button sits directly on Frame_Controls and in no frame, but it is placed from column_
  // like the rest.
  Command_resume_capture = Named(new QPushButton(QStringLiteral("Video Capture"), Frame_Controls),
                                 "Command_resume_capture");
  // Each its own font: under the frames' style sheet the column's font no
  // longer reaches them.
  for (QWidget* w : Frame_Controls->findChildren<QWidget*>())
    if (!w->testAttribute(Qt::WA_SetFont)) w->setFont(Frame_Controls->font());
}

void Frm_kanot_2::Place_Column() {
  using C = Control_Column;
  // Each design control is paired with its widget. Every pair is placed on its own, so the order
  // does not matter, and a widget left out of this table keeps its old geometry.
  const std::pair<C::Control, QWidget*> placed[] = {
      {C::Label_Program_version, Label_Program_version},
      {C::frm_File_data, frm_File_data},
      {C::Lbl_Frame_size, Lbl_Frame_size},
      {C::Lbl_filesize, Lbl_filesize},
      {C::Shape_circle, Shape_circle},
      {C::Frm_options, Frm_options},
      {C::Chk_Show_lanemarks, Chk_Show_lanemarks},
      {C::Chk_Flip_Lanemarks, Chk_Flip_Lanemarks},
      {C::Chk_reverse_lanes, Chk_reverse_lanes},
      {C::Chk_Show_Goalline, Chk_Show_Goalline},
      {C::Chk_invert_goalline, Chk_invert_goalline},
      {C::Frm_time, Frm_time},
      {C::Lbl_heatID, Lbl_heatID},
      {C::Label_heatID, Label_heatID},
      {C::lbl_starttime, lbl_starttime},
      {C::Label_start_time, Label_start_time},
      {C::Label_elapsed_time, Label_elapsed_time},
      {C::lbl_elapsed_time, Lbl_elapsed_time},
      {C::Label_Delta_time, Label_Delta_time},
      {C::Lbl_delta_time, Lbl_delta_time},
      {C::Label_video_field, Label_video_field},
      {C::Lbl_frameno, Lbl_frameno},
      {C::Frm_play, Frm_play},
      {C::Slider_play, Slider_play},
      {C::Cmd_play, Cmd_play},
      {C::Command_resume_capture, Command_resume_capture},
  };
  for (const auto& [control, widget] : placed) {
    // The rectangle is held in twips, and C::Px converts each edge to pixels.
    const C::Twips_Rect& r = column_[control];
    const int left = C::Px(r.left), top = C::Px(r.top);
    // Width and height come from the converted edges rather than from a converted width. Two
    // controls that share an edge then round it to the same pixel and still meet.
    QRect place(left, top, C::Px(r.Right()) - left, C::Px(r.Bottom()) - top);
    // A desktop button needs more room for its caption than the design
    // gives; it grows about its centre.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // For example, a hint of 90 px in a 75 px place gives more = 15: the left edge moves 7 px
      // left and the right edge 8 px right, so the width becomes exactly 90. A button that already
      // fits is left as designed.
      const int more = button->sizeHint().width() - place.width();
      if (more > 0) place.adjust(-(more / 2), 0, more - more / 2, 0);
    }
    widget->setGeometry(place);
  }
  // The width is always the designed width. The height follows column_, so it shrinks with the
  // marathon shape and grows back with the sprint shape.
  Frame_Controls->resize(C::Px(C::kDesignedWidth), int(std::lround(column_.Height_Px())));
}

void Frm_kanot_2::Fit_Slider() {
  // column_ recomputes its rectangles first, and Place_Column then moves the widgets to them; in
  // the other order the widgets would keep the old rectangles.
  column_.Fit_Slider();
  Place_Column();
}

void Frm_kanot_2::Marathon_Options() {
  // The body runs inside kv::Trap, labelled with this method's name and the form.
  kv::Trap(kv::OfForm(QStringLiteral("Marathon_Options"), kForm), [this] {
    // Hiding Cmd_play here is what later lets Sprint_Options know there is a marathon shape to
    // undo.
    for (QWidget* w : Sprint_Only(*this)) w->hide();
    Chk_reverse_lanes->hide();
    Label_elapsed_time->setText(QStringLiteral("Clock time"));
    Lbl_elapsed_time->setFont(Column_Font(kMarathonElapsedPoints, true));
    Lbl_heatID->setText(QStringLiteral("File ID"));
    Frm_time->setTitle(QStringLiteral("Video file"));
    Frm_options->setTitle(QStringLiteral("Goalline options"));
    // column_ must change its rectangles before Place_Column applies them.
    column_.Marathon();
    Place_Column();
    // The window follows the shorter column.
    Arrange_Frames();
  });
}

void Frm_kanot_2::Sprint_Options() {
  kv::Trap(kv::OfForm(QStringLiteral("Sprint_Options"), kForm), [this] {
    // Only a column in the marathon shape has anything to undo.
    if (!Cmd_play->isHidden()) return;
    // Chk_reverse_lanes is not among these, so it stays hidden.
    for (QWidget* w : Sprint_Only(*this)) w->show();
    Label_elapsed_time->setText(QStringLiteral("Elapsed time"));
    Lbl_elapsed_time->setFont(Column_Font(kElapsedPoints, true));
    Lbl_heatID->setText(QStringLiteral("Heat ID"));
    Frm_time->setTitle(QStringLiteral("Time"));
    Frm_options->setTitle(QStringLiteral("Options"));
    // A new Control_Column replaces the marathon rectangles, and Fit_Slider then refits the slider
    // and places every control.
    column_ = Control_Column();
    Fit_Slider();
    // The window follows the taller column.
    Arrange_Frames();
  });
}
