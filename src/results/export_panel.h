#pragma once
// The export panel of the results window: the printer or preview choice,
// the export format, the export folder with the kind of drive that holds
// it, the "Export" button (Alt asks for another file name), the message
// shown after an export, and the "Clear all results" command.
//
// The panel exports what the results window shows: the window hands it every
// list it fills its rows with (Show_Results), and the panel reads the heat
// file's header itself at the moment of the export.
#include <QString>
#include <QWidget>
#include <array>

#include "results/drive_kind.h"
#include "results/export_common.h"
#include "results/places.h"

class QAction;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class cls_VideoFile_handler;
namespace kv {
class PictureBox;
}

namespace kvres {

class Export_Panel : public QWidget {
  Q_OBJECT
 public:
  // Loads the export format and folder from the settings and shows the
  // default printer. `mounts` is where the drive kind is read from.
  explicit Export_Panel(cls_VideoFile_handler& file, QWidget* parent = nullptr,
                        const Mount_Table_Paths& mounts = {});

  // The rows the results window shows now, in the order it shows them, with
  // its heat label; an empty list once they are emptied.
  void Show_Results(const Result_List& list);
  const Result_List& Shown_Results() const { return list_; }
  // The heat shown is closed (another opened, "Restart program"): its rows
  // go, and the message of its export with them.
  void Heat_Closed();

  // The default printer's name, or the empty text when there is none: the
  // second option then reads "No printer", is disabled, and the preview is
  // the print target.
  void Show_Printer(const QString& device_name);
  bool Print_Preview() const;

  // Frm_results::Load_Export_Folder: the folder from the settings, shown with
  // its drive kind.
  void Load_Export_Folder();
  // Frm_results::Update_capture_folder_Remote: the drive kind of the export
  // folder; for a kind it cannot name, the box keeps what it showed.
  void Update_capture_folder_Remote();
  // Frm_results::Show_Export_Mess.
  void Show_Export_Mess(const QString& message);

  // ---- Handlers ----
  void Opt_printer_Click(int index);
  void Opt_exp_format_Click(int index);
  void Cmd_export_Click();
  void Cmd_result_export_OK_Click();
  void Pict_export_folder_Click();

  // ---- Controls (objectName = member name; arrays as "Name(i)") ----
  QGroupBox* Frm_printer = nullptr;
  std::array<QRadioButton*, 2> Opt_printer{};  // 0 "Preview", 1 the printer
  QGroupBox* Frm_export = nullptr;
  QGroupBox* Frm_export_format = nullptr;
  std::array<QRadioButton*, 3> Opt_exp_format{};  // 1 "CSV", 2 "XML"; 0 unused
  QGroupBox* Frm_export_folder = nullptr;
  kv::PictureBox* Pict_export_folder = nullptr;
  kv::PictureBox* Pict_remote = nullptr;
  QPushButton* Cmd_export = nullptr;
  QGroupBox* Frm_export_mess = nullptr;
  QPlainTextEdit* Text_export_mess = nullptr;
  QPushButton* Cmd_result_export_OK = nullptr;

 signals:
  // The replay slider is to take the focus back (the lane keys work there).
  void Focus_Slider_Wanted();
  // The operator chose the preview (true) or the printer as print target.
  void Print_Target_Changed(bool preview);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  Export_Format Chosen_Format() const;

  cls_VideoFile_handler& file_;
  Mount_Table_Paths mounts_;
  Result_List list_;
  // A file name typed after Alt+"Export"; serves the next export only.
  QString m_Alternative_Export_Name;
};

}  // namespace kvres
