#pragma once
// Program-wide state read across subsystems. Each value is set by the part of
// the program named beside it; the rest only read it.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Constants of this build.
inline const QString kProductName = QStringLiteral("Kavelund_HDMI, Full version");
inline const QString kVersion = QStringLiteral("6.1.59");
inline const QString kCompileDate = QStringLiteral("2020-08-18 15:38");

// Error traps armed (always in the built program).
inline bool g_Compiled = true;
// Set by initialisation.
inline bool g_Initialized = false;
inline QString g_Product_Name;
inline QString g_Version;
inline QString g_AppData_Folder;
inline QString g_Ini_File_Path;
inline int32_t g_Init_Start_Tick = 0;
inline int16_t g_Monitor_Count = 1;
inline QString g_OS_Caption;
inline QString g_CPU_Bitness;
inline QString g_OS_Bitness;
inline QString m_Manufacturer_Model;
inline QByteArray g_Pop_Sound;
inline QString g_Event_Name;
inline QString g_JPEG_Report;
inline int16_t g_Lane_Line_Length = 200;
// Optional sections of a new header document.
inline bool g_Kavelund_Section = true;
inline bool g_Golf_Sections = false;
inline bool g_Tassevik_Section = false;

// Program state.
inline bool g_Program_Ending = false;
inline bool g_Marathon_Mode = false;
inline bool g_Taskbar_Hidden = false;
// Millisecond tick taken when the replay window has loaded; 0 before.
inline int32_t g_Start_Tick = 0;
// Where the overlay takes its goal line: 1 live preview, 10 open file, 0 none.
inline int16_t g_Goal_Line_Source = 0;

// Capture settings (settings window, capture engine).
inline int16_t g_JPEG_Quality = 80;
inline bool g_Rotated_Camera = false;
inline bool g_Direct_Write = false;
inline bool g_Capturing = false;
inline int32_t g_Crop_X = 440;
inline int32_t g_Crop_Y = 1080;
inline QString g_Capture_Friendly_Name;
inline QString g_Capture_Video_Property;

// Filled by the capture window, read by the header record and the about box.
inline QString g_Capture_File_Name;
inline QString g_Capture_Info;
inline QString g_Capture_Rate_Info;
inline int32_t g_Init_Files_Count = 0;
inline int32_t g_Started_Heats_Count = 0;
inline int32_t g_Captured_Segments_Count = 0;
inline bool g_Control_Box_Attached = false;
inline bool g_Control_Box_Opened = false;
inline QString g_Phidget_Serial;
inline QString g_Phidget_Library_Version;

// Computer description kept by initialisation, read by the header record.
inline QString g_Computer_Name;
inline QString g_CPU_Info;
inline QString g_Total_Memory;
