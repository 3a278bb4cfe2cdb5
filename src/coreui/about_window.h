#pragma once
// "About": which build runs and on what: version and compile date, program
// file date, the layers' version texts, the control box and the data folder.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

class frmAbout : public QWidget {
  Q_OBJECT
 public:
  // Made hidden, to be loaded (Form_Load) once per opening; closing it
  // unloads it (it deletes itself).
  frmAbout();

  void Description(const QString& text) { m_Description = text; }
  QString Description() const { return m_Description; }
  void appdata(const QString& folder);
  // The image layer's version text (at most 64 characters shown).
  void Display_OrvoGraphics(const std::function<QString()>& graphics_version);
  void Display_OrvoCap();
  void Display_Phidgets();
  void Display_Local_IP() {}
  void Load_Product_Picture(const QString& resource);
  void Display_Controlbox();

  // Handlers.
  void Form_Load();
  void Command_OK_Click();
  void Label_userapp_Click();
  void Menu_Form_Click();
  // Prints the window's image; a PDF when the path is given.
  bool item_print_Click(const QString& pdf_path = {});
  void item_date_formats_Click();
  void Picture_company_Click();

  QLabel* Picture_company = nullptr;
  QLabel* Picture_product = nullptr;
  QLabel* Lbldescription = nullptr;
  QGroupBox* Frame_version = nullptr;
  QLabel* Lblversion = nullptr;
  QLabel* Lbl_filedate = nullptr;
  QLabel* Lbldisclaimer = nullptr;
  QGroupBox* Frame_technical = nullptr;
  QGroupBox* Frame_compat = nullptr;
  QLabel* Lbl_AppFlags = nullptr;
  QGroupBox* Frame_OrvoGraphics = nullptr;
  QLabel* Lbl_OrvoGraphics = nullptr;
  QGroupBox* Frame_Phidget_version = nullptr;
  QLabel* Label_phidget_version = nullptr;
  QGroupBox* Frame_OrvoCap = nullptr;
  QLabel* Lbl_orvocap = nullptr;
  QGroupBox* Frame_ControlBox = nullptr;
  QLabel* Label_ControlBox = nullptr;
  QLabel* Lbl_IP = nullptr;
  QGroupBox* Frame_user_Appdata = nullptr;
  QLabel* Label_userapp = nullptr;
  QPushButton* Command_OK = nullptr;
  QMenu* Menu_Form = nullptr;
  QAction* item_print = nullptr;
  QMenu* menu_debug = nullptr;
  QAction* item_date_formats = nullptr;

 signals:
  // Ctrl with a click on the company picture: the main window's "Specials"
  // menu is to be shown.
  void Specials_Wanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();

  QString m_Description;
};

namespace kv {
// The product picture built into the program ("KAVELUND_LOGGA"); null for
// an unknown name.
QPixmap Product_Picture(const QString& resource);
}  // namespace kv

namespace Module_Kavelund {
// Fills the loaded about box, with the image layer's version from the given
// call, and shows it on top, without blocking. False when that failed
// (reported).
bool Do_about(frmAbout& about, const std::function<QString()>& graphics_version);
}  // namespace Module_Kavelund
