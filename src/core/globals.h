#pragma once
// Program-wide state read across subsystems, grouped by the part of the
// program that owns it; the rest only read it. A group takes the place of
// the "g_" prefix: g_Program.Product_Name is the program-wide product name
// that traces and reports call g_Product_Name. Assigning a group from {}
// resets it.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Constants of this build.
inline const QString kProductName = QStringLiteral("Kavelund_HDMI, Full version");
inline const QString kVersion = QStringLiteral("6.1.59");
// When the program's sources were committed, "yyyy-mm-dd hh:mm" (written by
// the build; "0000-00-00 00:00" for sources outside a git checkout).
extern const QString kCompileDate;

// The run: set by the start-up, the initialisation and the shut-down.
struct Program_Globals {
  // Error traps armed (always in the built program).
  bool Compiled = true;
  bool Initialized = false;
  QString Product_Name;
  QString Version;
  QString AppData_Folder;
  QString Ini_File_Path;
  int32_t Init_Start_Tick = 0;
  int16_t Monitor_Count = 1;
  QString OS_Caption;
  QString CPU_Bitness;
  QString OS_Bitness;
  QString Manufacturer_Model;
  // Computer description, read by the header record and the error report.
  QString Computer_Name;
  QString CPU_Info;
  QString Total_Memory;
  // Compatibility-layer text of the program file, less its first two characters.
  QString AppCompatFlags;
  QString System_Directory;
  // The program's title as print jobs list it, kept before anything changes it.
  QString App_Title;
  QByteArray Pop_Sound;
  QString JPEG_Report;
  // Optional sections of a new header document.
  bool Kavelund_Section = true;
  bool Golf_Sections = false;
  bool Tassevik_Section = false;
  bool Program_Ending = false;
  bool Taskbar_Hidden = false;
  // Millisecond tick taken when the replay window has loaded; 0 before.
  int32_t Start_Tick = 0;
  // The desktop's window frame width in pixels (the main window docks the
  // results window with it).
  int32_t Window_Frame_X = 0;
  // The desktop's sizing-border width in pixels.
  int16_t Sizing_Border_Width = 4;
  // The command line after the program name, as one text (the main window
  // opens the file it names).
  QString Command_Line;
  // Version with the build date, for print footers.
  QString Version_Text;
};
inline Program_Globals g_Program;

// The capture station's state, read by the header record, the about box, the
// exit counters and the replay window.
struct Capture_Globals {
  bool Capturing = false;
  bool Direct_Write = false;
  QString Capture_File_Name;
  QString Capture_Info;
  QString Capture_Rate_Info;
  int32_t Init_Files_Count = 0;
  int32_t Started_Heats_Count = 0;
  int32_t Captured_Segments_Count = 0;
  bool Control_Box_Attached = false;
  bool Control_Box_Opened = false;
  QString Phidget_Serial;
  QString Phidget_Library_Version;
  // Path of the last finished capture file; "N/A" when none is stored.
  QString Last_Captured_File = QStringLiteral("N/A");
  // Friendly name of the source the last lookup found; empty until one did.
  QString Current_Friendly_Name;
  // Text of the format the last successful configuration set ("1920*1080/25").
  QString Current_Property_String;
};
inline Capture_Globals g_Capture;

// The picture shown and the file it comes from: set by the crop choice and by
// the replay window's open road.
struct Current_File_Globals {
  // What is shown, and so where the overlay takes its goal line: 1 live
  // preview, 10 open file, 0 none.
  int16_t Goal_Line_Source = 0;
  // The picture as shown and stored (the crop turned back for a turned
  // camera; width and height exchanged for a turned file).
  int32_t Video_Width = 440;
  int32_t Video_Height = 1080;
  // The inner height of a window made as high as the screen; measured by the
  // replay window or the live preview, whichever is activated first. 0 before.
  int16_t Max_Picture_Height = 0;
  // Stored frame size of the file shown.
  int16_t File_Frame_Width = 0;
  int16_t File_Frame_Height = 0;
  // The file shown is a marathon file (its header says so).
  bool Marathon_File = false;
  // The QD3 record read just now failed with an error (reported); callers
  // test it right after Read_RGB_sample. Cleared at the start of every read.
  bool RGB_Read_Error = false;
};
inline Current_File_Globals g_Current_File;
