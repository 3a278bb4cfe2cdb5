#pragma once
// Window, control and desktop helpers shared by all windows: keeping a window
// on top, taking away its close command, the taskbar, which windows are
// loaded, control edges, text-box scrolling and text fitted into boxes.
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "coreui/picture_box.h"
#include "platform/dialog_provider.h"

namespace kv {
// A font for rotated text: the font and its escapement in tenths of degrees.
struct Font_Handle {
  QFont font;
  int32_t escapement = 0;
};
// The work area (the screen without its taskbars and panels) of the screen
// the window is on.
QRect Work_Area(const QWidget* window);
// The height the window's title bar and borders add: as the desktop has
// drawn them once the window is shown with a title bar (also while it is
// hidden again, and shown again until the desktop frames it anew); else
// (never framed, or borders only) at least the style's estimate of a title
// bar and borders.
int Decoration_Height(const QWidget* window);
// The most height the window may have with its title bar and borders inside
// its work area.
int Highest_In_Work_Area(const QWidget* window);
// A window that stands (partly) off its screen's work area, or too close to
// its top for the title bar, is moved onto it with room for its title bar.
// Until the desktop has framed it the title bar's height is the style's
// estimate: above a window on the desktop, below the point a window not yet
// on it is moved to (where its frame will stand).
void Keep_In_Work_Area(QWidget* window);
// Where the window's frame stands, the point move() takes, as a window's
// place is stored: asked of the desktop's window while it is shown, as the
// widget learns its borders only when the desktop next moves or sizes it
// (shown again, it would give the inside's corner, a title bar lower).
QPoint Frame_Position(const QWidget* window);
// Stores the window's place ([windowpos] `name`, in twips) at its frame's
// corner, with its size where `with_size`.
void Store_Window_Pos(const QString& name, const QWidget* window, bool with_size = false);
// A window that another one places (the docked results window beside the
// replay window) stands where that one puts it: Keep_In_Work_Area, also
// after each showing, leaves it while `placed` holds.
void Set_Placed_By_Owner(QWidget* window, bool placed);
// From now on each window of the program is kept in the work area
// (Keep_In_Work_Area) once the desktop has shown it, framed, after each
// showing; the operator may move it anywhere afterwards.
void Keep_Shown_Windows_In_Work_Area();
}  // namespace kv

namespace Non_dependant {

// The desktop's bell. Tests install a counter in its place (nullptr puts the
// bell back).
void Beep();
void Set_Beep(std::function<void()> beep);

// Above all windows that are not on top themselves, also on a desktop without
// a window manager; keeps position and size.
void Set_Topmost(QWidget* window);
// The close box and the desktop's close keys no longer close the window; the
// program itself still can (close(), Unload_All_Forms).
void Remove_Close_Menu(QWidget* window);
// Takes away (true) or gives back (false) the close box and desktop closes.
void Set_Close_Blocked(QWidget* window, bool blocked);
// Non-zero shows the taskbar, 0 hides it. Linux desktops offer no common way
// to do either, so on them this changes nothing and g_Program.Taskbar_Hidden stays as
// it was; it becomes true only when the taskbar really was hidden.
void Taskbar_Visible(int16_t show);
QString TaskBar_State_Text();

// A window counts as loaded from its Mark_Loaded (or its first showing) until
// it accepts being closed; showing it again loads it again.
void Mark_Loaded(QWidget* window);
QList<QWidget*> Loaded_Forms();  // in load order
bool IsLoaded(const QString& name);
// True while a window of the program other than `besides` is on screen for
// the operator to work in; a window kept on top (a report floating over the
// others) and a modal dialog do not count.
bool Work_Window_Shown(const QWidget* besides = nullptr);
// Closes the loaded windows, newest first; stops at one that refuses.
void Unload_All_Forms();
// Closes one window; true when it accepted and no longer counts as loaded.
bool Unload_Form(QWidget* window);

float Right_Of(const QWidget* control);
float Bottom_Of(const QWidget* control);
// Scrolls a text box (any scrolling control) to its last line.
void Scroll_To_End(QWidget* text_box);
void Clear_Picture(kv::PictureBox* box);
// Prints the text into the box cut into lines of about 90 % of its width.
void Print_Wrapped(kv::PictureBox* box, const QString& text);
// Mouse buttons as the pointer handlers of pictures take them: 1 left,
// 2 right, 4 middle, added together.
int Button_Value(Qt::MouseButtons buttons);
kv::Font_Handle Create_Font(int16_t size, int32_t angle, bool italic, const QString& face,
                            int32_t weight);

}  // namespace Non_dependant

namespace Module_dependant {

// The largest Arial size (110, 108, ... 8) at which the text fits the box.
int16_t Max_Font(kv::PictureBox* box, const QString& text);

template <typename Collection>
void Empty_Collection(Collection& items) {
  int line = 10;
  try {
    while (!items.empty()) {
      line = 20;
      items.erase(items.begin());
    }
  } catch (...) {
    kv::MsgBox(QStringLiteral("Empty_Collection error ") + QString::number(line));
  }
}

}  // namespace Module_dependant

namespace Module_Kavelund {
// First call: the window covers the screen without its caption; the next call
// puts the caption back (and covers the screen again).
void SetFormFullScreen(QWidget* window);
}  // namespace Module_Kavelund

namespace Non_dependant {
// Copies an image of the active window to the clipboard.
void Print_Active_Window();
}  // namespace Non_dependant

namespace modCloseBtn {
// Removes the Close command; `revert` is ignored (Enable_Close_Button gives
// the command back).
void Disable_Close_Button(QWidget* window, bool revert);
// Greys (enable false) or restores the Close command. 0 when done or already
// in that state, -1 when the argument is not a window.
int16_t Enable_Close_Button(QWidget* window, bool enable);
}  // namespace modCloseBtn

namespace Non_dependant {
// The window's menu shortcuts win over the editing keys of its text boxes
// (Ctrl+V opens what the menu says, also while the operator types a name):
// operators keep their hands on the shortcuts while they type.
void Menu_Shortcuts_Before_Text_Boxes(QWidget* window);
}  // namespace Non_dependant
