/*
 * Registers a file extension with a freedesktop desktop. It writes a shared-mime-info package that
 * declares a MIME type with its glob and icon, and a hidden desktop entry that declares this
 * program handles that type, both under the user's data home. Associate_File_Type checks the
 * names, derives the MIME type and file names, makes the folders, writes each file, and refreshes
 * the MIME database only when both files were written. The escaping helpers keep description, path
 * and icon text from breaking the entry's lines or its Exec quoting. Failures are reported by
 * message box, and Associate_File_Extension applies all this to ".qd3" for the running program.
 */
#include "core/file_association.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include "core/atomic_file.h"
#include "platform/dialog_provider.h"

namespace File_Commands {
namespace {

// Characters a MIME subtype, a file name and a glob can all carry safely.
bool Plain_Name(const QString& text) {
  // The first character must be a letter or digit, and dot, underscore, plus or hyphen may follow.
  // "qd3_ext" passes, while "", "-x", ".x" and "a b" fail.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]*$"));
  return plain.match(text).hasMatch();
}

// One argument of an Exec line: quoted, with the characters the desktop
// entry rules reserve inside quotes escaped.
QString Exec_Argument(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    // Inside double quotes, the four reserved characters each get a backslash: /opt/a$b becomes
    // "/opt/a\$b".
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
    out += c;
  }
  return out + u'"';
}

// A desktop entry string value: backslashes doubled, line breaks escaped.
QString Entry_Value(const QString& text) {
  QString out;
  for (const QChar c : text) {
    // Only backslash and these three control characters change, so a multi-line description stays
    // on one line of the entry.
    if (c == u'\\')
      out += QStringLiteral("\\\\");
    else if (c == u'\n')
      out += QStringLiteral("\\n");
    else if (c == u'\r')
      out += QStringLiteral("\\r");
    else if (c == u'\t')
      out += QStringLiteral("\\t");
    else
      out += c;
  }
  return out;
}

QByteArray Mime_Package(const QString& mime, const QString& glob, const QString& description,
                        const QString& icon_path) {
  QByteArray xml;
  QXmlStreamWriter w(&xml);
  // Each writeAttribute after writeEmptyElement attaches to that empty element, and the writer
  // escapes XML special characters in every text and attribute value.
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("mime-info"));
  w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
  w.writeStartElement(QStringLiteral("mime-type"));
  w.writeAttribute(QStringLiteral("type"), mime);
  w.writeTextElement(QStringLiteral("comment"), description);
  w.writeEmptyElement(QStringLiteral("icon"));
  w.writeAttribute(QStringLiteral("name"), icon_path);
  w.writeEmptyElement(QStringLiteral("glob"));
  w.writeAttribute(QStringLiteral("pattern"), glob);
  // Closes mime-type first, then mime-info.
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return xml;
}

QByteArray Desktop_Entry(const QString& mime, const QString& program_path,
                         const QString& description, const QString& icon_path) {
  QString text = QStringLiteral("[Desktop Entry]\n");
  text += QStringLiteral("Type=Application\n");
  text += QStringLiteral("Name=Kavelund\n");
  text += QStringLiteral("Comment=") + Entry_Value(description) + u'\n';
  // Quoting comes first and string escaping second, so "/a$b" is stored as "/a\\$b". A reader
  // undoes the string escape and then the quoting, which yields /a$b again; "%f" hands over one
  // file.
  text +=
      QStringLiteral("Exec=") + Entry_Value(Exec_Argument(program_path)) + QStringLiteral(" %f\n");
  text += QStringLiteral("Icon=") + Entry_Value(icon_path) + u'\n';
  // Not escaped, because the type name already passed Plain_Name; the trailing semicolon ends the
  // list.
  text += QStringLiteral("MimeType=") + mime + QStringLiteral(";\n");
  // NoDisplay keeps the entry out of application menus while it still handles the type.
  text += QStringLiteral("NoDisplay=true\n");
  return text.toUtf8();
}

bool Make_Folder(const QString& path) {
  // mkpath also succeeds when the folder already exists, so running the association again works.
  if (QDir().mkpath(path)) return true;
  kv::MsgBox(QStringLiteral("Error: Creating Key!"));
  return false;
}

bool Write(const QString& path, const QByteArray& data) {
  // A failed write shows the message and returns false, and the caller then stops at once.
  if (kv::AtomicWriteFile(path, data)) return true;
  kv::MsgBox(QStringLiteral("Error Setting String Value!"));
  return false;
}

// Lets the desktop see the new type at once when the tool is installed; the
// database is rebuilt at the next login otherwise. No shell is involved.
void Refresh_Mime_Database(const QString& mime_folder) {
  // Looked up on PATH; without the tool, the refresh is skipped silently.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  if (tool.isEmpty()) return;
  QProcess process;
  process.start(tool, {mime_folder});
  // Blocks the caller for up to 2 s to start and 10 s to finish, and the result is ignored.
  if (process.waitForStarted(2000)) process.waitForFinished(10000);
}

}  // namespace

QString Mime_Type_Of(const QString& type_name) {
  // Lower-cased: "QD3_Ext" gives "application/x-qd3_ext".
  return QStringLiteral("application/x-") + type_name.toLower();
}

QString User_Data_Home() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored. cleanPath drops a trailing slash, so "/d/data/" becomes
  // "/d/data".
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::homePath() + QStringLiteral("/.local/share");
}

bool Associate_File_Type(const QString& extension, const QString& program_path,
                         const QString& type_name, const QString& description,
                         const QString& icon_path) {
  // Only one leading dot is removed: ".qd3" gives "qd3", while "..qd3" leaves ".qd3", which
  // Plain_Name rejects.
  const QString suffix = extension.startsWith(u'.') ? extension.mid(1) : extension;
  // Checked before any folder or file is touched.
  if (!Plain_Name(suffix) || !Plain_Name(type_name) || program_path.isEmpty()) {
    kv::MsgBox(QStringLiteral("Error Setting String Value!"));
    return false;
  }
  const QString mime = Mime_Type_Of(type_name);
  // Both files share this stem, for example "kavelund-qd3_ext.xml" and "kavelund-qd3_ext.desktop".
  const QString base = QStringLiteral("kavelund-") + type_name;
  const QString mime_folder = User_Data_Home() + QStringLiteral("/mime");
  const QString packages = mime_folder + QStringLiteral("/packages");
  const QString applications = User_Data_Home() + QStringLiteral("/applications");

  // A folder that cannot be made only clears this flag and the other file is still tried, but a
  // failed write returns at once.
  bool written = true;
  if (Make_Folder(packages)) {
    if (!Write(packages + u'/' + base + QStringLiteral(".xml"),
               Mime_Package(mime, QStringLiteral("*.") + suffix, description, icon_path)))
      return false;
  } else {
    written = false;
  }
  if (Make_Folder(applications)) {
    if (!Write(applications + u'/' + base + QStringLiteral(".desktop"),
               Desktop_Entry(mime, program_path, description, icon_path)))
      return false;
  } else {
    written = false;
  }
  // The database is refreshed only when both files are in place.
  if (written) Refresh_Mime_Database(mime_folder);
  return written;
}

}  // namespace File_Commands

namespace Module_Kavelund {

bool Associate_File_Extension() {
  const QString folder = QCoreApplication::applicationDirPath();
  const bool done = File_Commands::Associate_File_Type(
      QStringLiteral(".qd3"), QCoreApplication::applicationFilePath(), QStringLiteral("qd3_ext"),
      QStringLiteral("Kavelund data file"), folder + QStringLiteral("/Kavelund_free.ico"));
  // The confirmation only when the desktop really knows the type now.
  if (done) kv::MsgBox(QStringLiteral("Associated the file extension .qd3 with this application!"));
  return done;
}

}  // namespace Module_Kavelund
