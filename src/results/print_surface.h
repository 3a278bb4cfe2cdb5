#pragma once
// The drawing surface every printout is drawn on: the printer, the page
// picture of the preview, or a recording of either. Positions and sizes are
// twips (1440 an inch) from the page's top-left corner, font sizes points.
// A text is printed at a cursor (CurrentX, CurrentY), which then moves to
// the start of the next line, so page code prints line after line.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QPrinter;

namespace kvprint {

inline constexpr double kTwipsPerInch = 1440;
// Pictures taken at their own size: one screen pixel is 15 twips.
inline constexpr double kTwipsPerPixel = 15;
// The page when no printer gives its own size (A4), twips.
inline constexpr int16_t kNoPrinterPageWidth = 11904;
inline constexpr int16_t kNoPrinterPageHeight = 16834;

struct Print_Font {
  QString name = QStringLiteral("Arial");
  double size = 8;  // points
  bool bold = false;
  bool underline = false;
};

// The Qt font of a print font.
QFont Qt_Font(const Print_Font& font);

// A printer that failed (could not start, take a page or end): the job stops.
struct Printer_Error {};

class Print_Surface {
 public:
  virtual ~Print_Surface() = default;

  // ---- What each surface does ----
  // The surface's own width and height.
  virtual QSizeF Size() = 0;
  // Width and height of a one-line text in the font.
  virtual QSizeF Measure(const QString& line, const Print_Font& font) = 0;
  // A text with its top-left corner at (x, y).
  virtual void Text_Out(double x, double y, const QString& line, const Print_Font& font,
                        const QColor& colour) = 0;
  // A box outline; the line width is in device pixels.
  virtual void Box(const QRectF& box, int line_width, const QColor& colour) = 0;
  // A picture stretched over the rectangle.
  virtual void Picture(const QImage& picture, const QRectF& where) = 0;
  // Emptied to a blank page (page pictures only; the printer ignores it).
  virtual void Clear() {}
  // The next page of the same job; false when the printer refused it.
  virtual bool New_Page() = 0;

  // ---- The cursor, the font and the colours ----
  double CurrentX = 0;
  double CurrentY = 0;
  Print_Font Font;
  QColor ForeColor = Qt::black;
  int DrawWidth = 1;

  // Prints at the cursor; each line of the text (lines part at CR LF) moves
  // the cursor to the start of the next line.
  void Print(const QString& text);
  double TextWidth(const QString& text) { return Measure(text, Font).width(); }
  double TextHeight(const QString& text) { return Measure(text, Font).height(); }
  // A box outline from one corner to the other in the text colour.
  void Line_Box(double x1, double y1, double x2, double y2);
  // A picture at its own size (15 twips a pixel) or stretched.
  void PaintPicture(const QImage& picture, double x, double y);
  void PaintPicture(const QImage& picture, double x, double y, double width, double height);
  double ScaleWidth() { return Size().width(); }
  double ScaleHeight() { return Size().height(); }
};

// One drawing as a surface was given it, kept to be drawn again on another:
// the page shown in the preview goes to the printer as the same texts,
// boxes and pictures, not as a picture of itself.
struct Drawing {
  enum Kind : uint8_t { kText, kBox, kPicture } kind = kText;
  QRectF where;  // a text starts at its top-left corner
  QString text;
  Print_Font font;
  QColor colour;
  int line_width = 0;
  QImage picture;
};
using Page_Drawings = std::vector<Drawing>;

// Draws a page's drawings on the surface in their order.
void Draw_Again(const Page_Drawings& page, Print_Surface& target);

// A surface painted through QPainter on a device of a given resolution.
class Painter_Surface : public Print_Surface {
 public:
  QSizeF Size() override;
  QSizeF Measure(const QString& line, const Print_Font& font) override;
  void Text_Out(double x, double y, const QString& line, const Print_Font& font,
                const QColor& colour) override;
  void Box(const QRectF& box, int line_width, const QColor& colour) override;
  void Picture(const QImage& picture, const QRectF& where) override;

 protected:
  // The device being drawn on and its painter (begun), or nullptr.
  virtual QPainter* Painter() = 0;
  // Device pixels per twip.
  virtual double Scale() = 0;
  // The surface's size in twips when no painter is active.
  virtual QSizeF Idle_Size() = 0;
};

// Pages held as pictures: the preview's page picture and the scratch picture
// the page head composes its blocks in. Keeps what is drawn on it, as
// pictures and as drawings.
class Image_Surface final : public Painter_Surface {
 public:
  // `twips_per_pixel` sets the picture's resolution.
  Image_Surface(QSizeF size_twips, double twips_per_pixel, QColor background = Qt::white);
  ~Image_Surface() override;

  void Text_Out(double x, double y, const QString& line, const Print_Font& font,
                const QColor& colour) override;
  void Box(const QRectF& box, int line_width, const QColor& colour) override;
  void Picture(const QImage& picture, const QRectF& where) override;

  // A new size empties the picture.
  void Resize(QSizeF size_twips);
  void Clear() override;
  bool New_Page() override;
  // The pages drawn so far (the last one is the one being drawn).
  const std::vector<QImage>& Pages();
  // What was drawn on each of them, a page emptied by Clear holding nothing.
  const std::vector<Page_Drawings>& Drawings() const { return drawings_; }
  // The picture as it stands (the page being drawn).
  QImage Image();
  // Back to one blank page.
  void Empty();
  // Becomes the picture: its size (15 twips a pixel) and its content.
  void Load(const QImage& picture);

 protected:
  QPainter* Painter() override;
  double Scale() override { return 1.0 / twips_per_pixel_; }
  QSizeF Idle_Size() override { return size_; }

 private:
  QImage Blank() const;
  void Finish_Painting();
  QSizeF size_;
  double twips_per_pixel_;
  QColor background_;
  std::vector<QImage> pages_;
  std::vector<Page_Drawings> drawings_;
  std::unique_ptr<QPainter> painter_;
};

// The default printer. The job starts at the first drawing and is sent by
// End(); a failure on the way raises Printer_Error.
class Printer_Surface final : public Painter_Surface {
 public:
  Printer_Surface();
  ~Printer_Surface() override;

  // The printer job's name for the next job.
  void Job_Name(const QString& name) { job_name_ = name; }
  bool New_Page() override;
  // Sends the page and closes the job; false when the printer failed.
  bool End();
  // Drops a started job without sending it.
  void Cancel();
  bool Job_Running() const;

 protected:
  QPainter* Painter() override;
  double Scale() override;
  QSizeF Idle_Size() override;

 private:
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  QString job_name_;
};

// The page size a printer reports, in twips (paper, not printable area).
QSizeF Page_Size_Twips(QPrinter& printer);

}  // namespace kvprint
