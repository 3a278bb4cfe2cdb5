#pragma once
// Makes the desktop open our video files with this program: a shared-MIME-info
// type for the extension and a desktop entry that handles it, both in the
// user's own data folder ($XDG_DATA_HOME, else ~/.local/share).
#include <QString>

namespace File_Commands {

// extension ".qd3", the program file, the type name ("qd3_ext"), its
// description and icon. Writes mime/packages/kavelund-<type>.xml and
// applications/kavelund-<type>.desktop; running it again overwrites both.
// A folder that cannot be made shows "Error: Creating Key!" and the rest is
// tried; a file that cannot be written shows "Error Setting String Value!"
// and ends it. True when both files were written.
bool Associate_File_Type(const QString& extension, const QString& program_path,
                         const QString& type_name, const QString& description,
                         const QString& icon_path);

// The MIME type the association declares for a type name.
QString Mime_Type_Of(const QString& type_name);
// The user's data folder for desktop files.
QString User_Data_Home();

}  // namespace File_Commands

namespace Module_Kavelund {
// Registers ".qd3" for this program (type "qd3_ext", "Kavelund data file")
// and confirms it; a failed registration shows only its own messages.
bool Associate_File_Extension();
}  // namespace Module_Kavelund
