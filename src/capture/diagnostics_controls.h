#pragma once
// The controls the capture diagnostics windows share: bordered value labels
// in a colour, bold caption labels and named buttons.
#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QWidget;

namespace kvdiag {

// A bordered, right-aligned bold value label in the colour.
QLabel* Value_Label(QWidget* parent, const char* name, const QColor& colour);
// A bordered label of blue text (the report windows' fields).
QLabel* Field_Label(QWidget* parent, const char* name, const QString& text = {});
QLabel* Caption_Label(QWidget* parent, const QString& text);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
// A filled circle (a shape control of the designs).
class Circle : public QWidget {
 public:
  Circle(QWidget* parent, const char* name, int diameter, const QColor& colour);
  void Set_Colour(const QColor& colour);
  QColor Colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

// The colours of the designs, given as &HBBGGRR there.
inline const QColor kBlue(0, 0, 255);
inline const QColor kDarkRed(192, 0, 0);
inline const QColor kMagenta(255, 0, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kGreen(0, 255, 0);

}  // namespace kvdiag
