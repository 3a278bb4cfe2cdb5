#pragma once
// "Select HDMI Video Source": lists every capture source with its distinct
// formats and stores the row the operator clicks as the saved source. Shown
// without blocking; Select Done and Cancel only hide it, so list, labels and
// check box keep their state between showings.
#include <QPointer>
#include <QWidget>
#include <vector>

#include "capture/video_source_list.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Form_select_Video : public QWidget {
  Q_OBJECT
 public:
  // Made hidden, to be loaded (Form_Load) before its first showing.
  Form_select_Video();
  // Shows it; a window that was not shown lists the sources at once, so a
  // camera plugged in meanwhile is there.
  void Show_Modeless();

  // True after Cancel, until the window is activated again.
  bool m_was_Cancelled = false;

  // Fills the list from a component instance of its own.
  void Do_Enum();
  // Selects the row of the saved choice and marks its name blue.
  void Do_Select();
  // The list as text to the clipboard.
  void Iter2();
  const std::vector<kv::VideoSourceRow>& Rows() const { return m_Rows; }

  // Handlers.
  void Form_Load();
  void Form_Activate();
  void Command_enum2_Click();
  void ListView_prop_ItemClick(QTreeWidgetItem* item);
  void Command_select_done_Click();
  void Command_Cancel_Click();
  void menu_form_Click();
  void item_form_capture_Click();
  void item_list_clipboard_Click();
  void item_show_friendly_Click();

  QTreeWidget* ListView_prop = nullptr;
  QGroupBox* Frame_fps = nullptr;
  QCheckBox* Check_limit_fps = nullptr;
  QPushButton* Command_enum2 = nullptr;
  QPushButton* Command_select_done = nullptr;
  QPushButton* Command_Cancel = nullptr;
  QGroupBox* Frame_selection = nullptr;
  QLabel* Label_selected_friendly = nullptr;
  QLabel* Label_video_source = nullptr;
  QLabel* Label_property_string = nullptr;
  QLabel* Label_property_num = nullptr;
  QMenu* menu_form = nullptr;
  QAction* item_form_capture = nullptr;
  QAction* item_list_clipboard = nullptr;
  QMenu* menu_debug = nullptr;
  QAction* item_show_friendly = nullptr;
  QAction* item_get_vcap = nullptr;
  QAction* item_get_intervals = nullptr;

 signals:
  // "Select Done" with a row chosen: the saved source is to be looked up
  // and configured (the capture window connects it).
  void Source_Selected();
  // Cancel: the window hides with nothing chosen.
  void Selection_Cancelled();

 protected:
  bool event(QEvent* event) override;

 private:
  void Build();
  void Build_Menus();
  void Add_Row(const kv::VideoSourceRow& row);

  std::vector<kv::VideoSourceRow> m_Rows;
  bool m_Row_Chosen = false;
};
