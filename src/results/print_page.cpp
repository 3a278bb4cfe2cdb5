/*
 * Lays out what every printed page shares and runs the print job around it. Check_Printer and
 * Set_Page_Frame fix the page size and frame in g_Print, and Handle_Preview picks either the
 * printer or the preview's page picture as the target. Draw_Head draws the frame, product logo,
 * event block, file box and footer. It records Head_Bottom, Info_Box, Body_Top and
 * Footer_Y_position, which the page bodies lay out from. Run_Job sets the titles, draws the head,
 * runs the body and ends with Printer_End, which hands the pages to the preview window or ends the
 * printer job. Trap_Body carries Printer_Error out of every trap, so Run_Job alone cancels the job
 * and says "Printer error".
 */
#include "results/print_page.h"

#include <QDate>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/text_utils.h"
#include "core/vb.h"
#include "coreui/printers.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "replay/event_logo.h"
#include "results/print_preview.h"

namespace kvprint {
namespace {

const QString kForm = QStringLiteral("Frm_results");
// The preview's page picture is drawn finer than the screen, so the page
// shrunk into the preview window stays sharp.
constexpr double kPagePictureTwipsPerPixel = 7.5;
// The scratch picture the event block and the file box are composed in.
constexpr double kScratchTwipsPerPixel = 3.75;
const QColor kScratchBackground(224, 224, 224);

// Only size and bold are set; the rest of Print_Font keeps its defaults.
Print_Font Arial(double size, bool bold = false) {
  Print_Font font;
  font.size = size;
  font.bold = bold;
  return font;
}

// Module_dependant::Max_Font on the scratch picture: the largest of 110,
// 108, ..., 8 points of bold Arial at which the text is narrower and lower
// than the box; 8 when none is.
double Fitted_Size(Print_Surface& box, const QString& text) {
  const QSizeF room = box.Size();
  // The comparisons are strict, so a text exactly as wide or as high as the box does not fit and
  // the next smaller size is tried.
  for (int size = 110; size >= 8; size -= 2) {
    const QSizeF need = box.Measure(text, Arial(size, true));
    if (need.width() < room.width() && need.height() < room.height()) return size;
  }
  return 8;
}

// The event block: the event logo, or the event name fitted into `width`.
QImage Event_Block(const Head_Facts& facts, double width, double logo_height, QSizeF* size) {
  // A logo file wins over the name; a file that does not load raises error 481 rather than falling
  // back to the name.
  if (!facts.event_logo_file.isEmpty()) {
    // Read as the replay window reads it: its size checked before decoding.
    const Event_Logo loaded = Event_Logo::Load(facts.event_logo_file);
    if (!loaded.Loaded()) vb::Raise(481, QStringLiteral("Invalid picture"));
    const QImage& logo = loaded.Picture();
    *size = QSizeF(logo.width() * kTwipsPerPixel, logo.height() * kTwipsPerPixel);
    return logo;
  }
  // The scratch starts as high as the product logo, so the fitted name is never taller than the
  // logo.
  Image_Surface scratch({width, logo_height}, kScratchTwipsPerPixel, kScratchBackground);
  const QString& name = facts.event_name;
  // Fitted with three extra characters, so the name keeps some space at its right.
  const Print_Font font = Arial(Fitted_Size(scratch, name + QStringLiteral("xxx")), true);
  // Then cut to the name's own height, so the block takes no more page height than the text.
  scratch.Resize({width, scratch.Measure(name, font).height()});
  scratch.Font = font;
  scratch.ForeColor = Qt::blue;
  scratch.Print(name);
  *size = scratch.Size();
  return scratch.Image();
}

// The file-information box, composed at Arial 8 on the scratch picture.
QImage File_Box(const Head_Facts& facts, QSizeF* size) {
  Image_Surface scratch({15, 15}, kScratchTwipsPerPixel, kScratchBackground);
  const Print_Font font = Arial(8);
  const QStringList lines = File_Box_Lines(facts);
  // As wide as its widest line: the dates may be longer than the name.
  double width = 0;
  for (const QString& line : lines)
    width = std::max(width, scratch.Measure(line + QStringLiteral("xx"), font).width() + 50);
  // Room for five lines of the first line's height, though only three or four lines are printed.
  const double height = 5 * scratch.Measure(lines[0], font).height();
  scratch.Resize({width, height});
  scratch.Font = font;
  for (const QString& line : lines) {
    scratch.CurrentX = 50;
    scratch.Print(line);
  }
  scratch.DrawWidth = 1;
  // The frame is drawn 1 twip inside the top and left edges and 20 twips short of the bottom.
  scratch.Line_Box(1, 1, width - 1, height - 20);
  *size = scratch.Size();
  return scratch.Image();
}

void Draw_Head(Print_Surface& target, const Head_Facts& facts) {
  // Vertical places are fractions of the page height: the logo and event block at 3 %, the file
  // box at 14 %.
  const double H = target.ScaleHeight();
  target.ForeColor = Qt::black;
  target.DrawWidth = 2;
  target.Line_Box(vb::CLng(g_Print.Page_Frame_Left), vb::CLng(g_Print.Page_Frame_Top),
                  vb::CLng(g_Print.Page_Frame_Right), vb::CLng(g_Print.Page_Frame_Bottom));

  const QImage logo = Product_Logo();
  const double logo_width = logo.width() * kTwipsPerPixel;
  const double logo_height = logo.height() * kTwipsPerPixel;
  // The product logo stands right-aligned, 100 twips inside the frame's right edge.
  const int32_t logo_x = vb::CLng(g_Print.Page_Frame_Right - logo_width - 100);
  target.PaintPicture(logo, logo_x, 0.03 * H);

  // The event block gets the space from 300 twips past the frame's left edge up to the logo; for
  // example, frame left 600 and logo at 9000 give 8100.
  const int32_t room = vb::CLng(logo_x - (g_Print.Page_Frame_Left + 300));
  QSizeF block;
  const QImage event_block = Event_Block(facts, room, logo_height, &block);
  // A wider block is scaled on both sides by room / width, keeping its proportion; for example,
  // 10000 into 8100 gives 0.81.
  const double s = block.width() > room ? room / block.width() : 1;
  target.PaintPicture(event_block, g_Print.Page_Frame_Left + 100, 0.03 * H, block.width() * s,
                      block.height() * s);
  // This uses the block's unscaled height.
  g_Print.Head_Bottom = vb::CInt(block.height() + g_Print.Page_Frame_Top + 100);

  QSizeF box;
  const QImage file_box = File_Box(facts, &box);
  g_Print.Info_Box =
      QRectF(g_Print.Page_Frame_Right - box.width() - 100, 0.14 * H, box.width(), box.height());
  target.PaintPicture(file_box, g_Print.Info_Box.x(), g_Print.Info_Box.y(), box.width(),
                      box.height());
  g_Print.Info_Bottom = vb::CInt(box.height() + 0.12 * H);
  // Bodies start below whichever of the event block and the file box reaches lower.
  g_Print.Body_Top = int16_t(Non_dependant::Max_Of(g_Print.Head_Bottom, g_Print.Info_Bottom));

  target.Font = Arial(8);
  target.CurrentX = g_Print.Page_Frame_Left + 100;
  target.CurrentY = g_Print.Page_Frame_Bottom - 200;
  // Taken before Print, which moves CurrentY down past the line.
  g_Print.Footer_Y_position = vb::CLng(target.CurrentY);
  target.Print(g_Print.Print_Footer);
}

void Restore_Title() {
  g_Print.Application_Title = g_Program.App_Title;
}

// The job stopped: nothing of it stays to spoil the next one.
void Drop_Job() {
  Printer().Cancel();
  Page_Picture().Empty();
  Restore_Title();
}

}  // namespace

// Created once at the no-printer page size; Check_Printer resizes it to the printer's page.
Image_Surface& Page_Picture() {
  static Image_Surface page({double(kNoPrinterPageWidth), double(kNoPrinterPageHeight)},
                            kPagePictureTwipsPerPixel);
  return page;
}

// One printer surface for the whole program, which Run_Job, Printer_End and Print_Pages all share.
Printer_Surface& Printer() {
  static Printer_Surface printer;
  return printer;
}

void Check_Printer() {
  kv::Trap(kv::OfModule(QStringLiteral("Check_Printer"), QStringLiteral("Module_Kavelund")), [] {
    // Defaults come first, so having no printer, or any failure below, leaves the no-printer page
    // size in place.
    g_Print.Printer_Page_Width = kNoPrinterPageWidth;
    g_Print.Printer_Page_Height = kNoPrinterPageHeight;
    // Clamped into int16_t's range before the cast.
    g_Print.Printer_Count = int16_t(std::clamp(kv::SystemPrinters().Count(), 0, 32767));
    if (g_Print.Printer_Count <= 0) return;
    std::unique_ptr<QPrinter> printer = kv::SystemPrinters().Default_Printer();
    if (!printer) return;
    const QSizeF page = Page_Size_Twips(*printer);
    // A page outside 1 to 32767 twips would not fit int16_t, so it is ignored and the defaults
    // stay.
    if (page.width() < 1 || page.height() < 1 || page.width() > 32767 || page.height() > 32767)
      return;
    g_Print.Printer_Page_Width = int16_t(vb::CInt(page.width()));
    g_Print.Printer_Page_Height = int16_t(vb::CInt(page.height()));
  });
  // Outside the trap, so the page picture follows the page size even when the check failed part
  // way.
  Page_Picture().Resize({double(g_Print.Printer_Page_Width), double(g_Print.Printer_Page_Height)});
}

void Set_Page_Frame() {
  // Reads the page size, so it must run after Check_Printer to use the printer's page. For
  // example, an 11906 × 16838 twip page gives left 595.3, top 336.76, right 11310.7 and bottom
  // 15996.1.
  const float w = g_Print.Printer_Page_Width;
  const float h = g_Print.Printer_Page_Height;
  g_Print.Page_Frame_Left = 0.05f * w;
  g_Print.Page_Frame_Top = 0.02f * h;
  g_Print.Page_Frame_Right = 0.95f * w;
  g_Print.Page_Frame_Bottom = 0.95f * h;
}

void Make_Print_Footer(const QString& version_text) {
  kv::Trap(kv::OfForm(QStringLiteral("Make_Print_footer"), QStringLiteral("frm_kanot_2")), [&] {
    // Without printers the footer keeps whatever it held.
    if (kv::SystemPrinters().Count() <= 0) return;
    const QString today = QLocale().toString(kv::SystemClock().Now().date(), QLocale::ShortFormat);
    g_Print.Print_Footer = QStringLiteral("Printed by ") + g_Program.Product_Name +
                           QStringLiteral(" at: ") + today + QStringLiteral(" /") + version_text +
                           QStringLiteral(" /Computer: ") + Non_dependant::Get_Computer_Name() +
                           QStringLiteral(" /Printer: ") + kv::SystemPrinters().Default_Name();
  });
}

void Handle_Preview() {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Preview"), kForm), [] {
    if (g_Print.Print_Preview) {
      // In preview mode, jobs draw on the page picture whatever printers there are.
      g_Print.Print_Target = &Page_Picture();
      return;
    }
    g_Print.Print_Preview = false;
    // With preview off and no printer, the target keeps its previous value.
    if (g_Print.Printer_Count > 0) g_Print.Print_Target = &Printer();
  });
}

Printer_Option Printer_Choice() {
  // No printer forces preview, so every job draws on the page picture.
  if (g_Print.Printer_Count != 0) return {kv::SystemPrinters().Default_Name(), true};
  g_Print.Print_Preview = true;
  return {QStringLiteral("No printer"), false};
}

QStringList File_Box_Lines(const Head_Facts& facts) {
  const QString name = QStringLiteral("File name: ") + facts.file_path;
  // A 75-character "File name: …" line splits into 60 and 15 characters; everything past 60 goes
  // on the second line, however long.
  QStringList lines{name.left(60)};
  if (name.size() > 60) lines << name.mid(60);
  lines << QStringLiteral("File created at: ") + facts.date_created
        << QStringLiteral("File last modified at: ") + facts.date_modified;
  return lines;
}

QImage Product_Logo() {
  // Built once, on the first call, in pixels.
  static const QImage logo = [] {
    QImage image(200, 109, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 60, 0, 109);
    water.setColorAt(0, QColor(40, 110, 190));
    water.setColorAt(1, QColor(10, 50, 120));
    p.fillRect(QRect(0, 62, 200, 47), water);
    // The finish line across the water.
    p.setPen(QPen(QColor(220, 30, 30), 3));
    p.drawLine(150, 56, 150, 109);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(10, 50, 120));
    p.drawText(QRect(0, 8, 200, 48), Qt::AlignCenter, QStringLiteral("Kavelund"));
    font.setPixelSize(13);
    font.setBold(false);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(6, 70, 140, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("photo finish"));
    return image;
  }();
  return logo;
}

bool Trap_Body(const QString& location, const std::function<void()>& body) {
  // Printer_Error is caught inside the trap, so kv::Trap never handles it as an ordinary error,
  // and is thrown again outside it. Any other failure of the body makes the result false.
  bool printer_failed = false;
  const bool ran = kv::Trap(location, [&] {
    try {
      body();
    } catch (const Printer_Error&) {
      printer_failed = true;
    }
  });
  if (printer_failed) throw Printer_Error{};
  return ran;
}

bool Print_Static_Content(const Head_Facts& facts) {
  Print_Surface* target = g_Print.Print_Target;
  return Trap_Body(kv::OfForm(QStringLiteral("Print_Static_Content"), kForm), [&] {
    // Raises error 91 when no target has been chosen.
    if (!target) vb::Raise(91);
    Draw_Head(*target, facts);
  });
}

namespace {
Form_LCS_preview* g_preview_window = nullptr;
}  // namespace

void Set_Preview_Window(Form_LCS_preview* window) {
  g_preview_window = window;
}

Form_LCS_preview* Preview_Window() {
  return g_preview_window;
}

void Printer_End() {
  if (g_Print.Print_Preview) {
    if (!g_preview_window) vb::Raise(91);
    // The window gets copies of the pages and drawings, and the page picture is then emptied for
    // the next job.
    g_preview_window->Show_Pages(Page_Picture().Pages(), Page_Picture().Drawings(),
                                 g_Print.Print_Job_Title);
    Page_Picture().Empty();
    return;
  }
  // Printing directly hides any preview window still showing an earlier job.
  if (g_preview_window) g_preview_window->hide();
  // A failed end becomes Printer_Error, so that Run_Job cancels the job and reports it.
  if (!Printer().End()) throw Printer_Error{};
  Restore_Title();
}

void Print_Pages(const std::vector<Page_Drawings>& pages, const QString& job_title) {
  // With no pages, nothing happens, not even the title change.
  if (pages.empty()) return;
  Printer_Surface& printer = Printer();
  printer.Job_Name(job_title);
  g_Print.Application_Title = job_title;
  try {
    for (size_t i = 0; i < pages.size(); ++i) {
      // Each page after the first needs a new sheet; a refused sheet ends the job like a failed
      // end.
      if (i > 0 && !printer.New_Page()) throw Printer_Error{};
      Draw_Again(pages[i], printer);
    }
    if (!printer.End()) throw Printer_Error{};
    Restore_Title();
  } catch (const Printer_Error&) {
    // On any failure the job is cancelled and the title restored before the message.
    printer.Cancel();
    Restore_Title();
    kv::MsgBox(QStringLiteral("Printer error"), kv::vbOKOnly, job_title);
  }
}

void Run_Job(const QString& job_title, const Head_Facts& facts, const std::function<bool()>& body,
             bool clear_first) {
  g_Print.Print_Job_Title = job_title;
  g_Print.Application_Title = job_title;
  // The printer's job name is set whether or not the job goes to the preview.
  Printer().Job_Name(job_title);
  try {
    // Only a preview target is cleared, and only when the caller asks.
    if (clear_first && g_Print.Print_Preview && g_Print.Print_Target) g_Print.Print_Target->Clear();
    // A failed head skips the body. Either failure has been reported already, so the job is
    // dropped without a further message.
    if (!Print_Static_Content(facts) || !body()) {
      Drop_Job();
      return;
    }
    // A non-printer failure in Printer_End is reported under this location, and the result of
    // Trap_Body is not checked.
    Trap_Body(kv::OfModule(QStringLiteral("Printer_End"), QStringLiteral("Module_canoe")),
              [] { Printer_End(); });
  } catch (const Printer_Error&) {
    // The message carries the job's title, as the job's windows do.
    const QString title = g_Print.Application_Title;
    Drop_Job();
    kv::MsgBox(QStringLiteral("Printer error"), kv::vbOKOnly, title);
  }
}

}  // namespace kvprint
