/*
 * Builds the text of an error report and sends it to the error log or a mail link.
 * Build_Report_Lines assembles seven labelled lines from the error's details and from program-wide
 * state in g_Program and g_Current_File. Report_Part cuts a line array at its first empty entry,
 * and both Log_Block and Mail_Url use it, so only the report itself is written or mailed.
 * Append_Error_Log encodes the block as CP1252 and hands it to kv::Append_To_Log, then turns the
 * errno it gets back into a vb::Error for the caller's callback. Contact, product name and runtime
 * fall back to empty text, built-in constants or the process start until initialisation fills the
 * globals.
 */
#include "core/error_report.h"

#include <QCoreApplication>
#include <cerrno>
#include <chrono>

#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/clock.h"

namespace QDX_error_form {
namespace {

// Set when this file's statics are initialised, which gives Program_Runtime_ms a starting point
// before Init_Start_Tick is set.
const auto kProcessStart = std::chrono::steady_clock::now();

QString Setting(const QString& key) {
  // Before the settings file is known there is no contact to read, and the
  // error path must not raise a message of its own.
  if (g_Program.Ini_File_Path.isEmpty()) return {};
  const QString value = Non_dependant::Read_Setting(QStringLiteral("settings"), key, QString());
  // A stored "N/A" counts as unset, so callers see empty text both for a missing entry and for
  // this placeholder.
  return value == QLatin1String("N/A") ? QString() : value;
}

QString Version_Text() {
  const QStringList parts = kVersion.split(u'.');
  return parts.value(0, QStringLiteral("0")) + u'.' + parts.value(1, QStringLiteral("0")) + u'.' +
         parts.value(2, QStringLiteral("0"));
}

QString Or(const QString& value, const QString& fallback) {
  return value.isEmpty() ? fallback : value;
}

}  // namespace

Support_Contact Read_Support_Contact() {
  Support_Contact c;
  c.email = Setting(QStringLiteral("support_email"));
  // Exactly four entries are always added, in order, and an unset line stays as an empty string.
  for (int i = 1; i <= 4; ++i) c.postal << Setting(QStringLiteral("support_address_%1").arg(i));
  c.telephone = Setting(QStringLiteral("support_telephone"));
  return c;
}

QString Product_Name() {
  return Or(g_Program.Product_Name, kProductName);
}

int32_t Program_Runtime_ms() {
  // A zero tick means initialisation has not started yet; the stored int32 tick is cast to match
  // the clock's unsigned millisecond tick.
  if (g_Program.Init_Start_Tick != 0)
    return kv::TickDiff(kv::SystemClock().TickMs(),
                        static_cast<uint32_t>(g_Program.Init_Start_Tick));
  const auto elapsed = std::chrono::steady_clock::now() - kProcessStart;
  // Truncated to whole milliseconds: 1.9 ms counts as 1.
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

QStringList Build_Report_Lines(const QString& description, int16_t number, int32_t line,
                               const QString& location, const QString& extra) {
  // applicationDirPath needs a QCoreApplication object; without one, the report shows an empty
  // path instead.
  const QString app_path =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  // The operating system's name stands where the report says "Windows version".
  const QString os = Or(g_Program.OS_Caption, QSysInfo::prettyProductName());
  return {
      Non_dependant::Now_Text() + u' ' + Product_Name() + QStringLiteral(", Program version ") +
          Version_Text() + QStringLiteral(" rm") +
          QString::number(g_Current_File.Goal_Line_Source) + u' ' +
          QStringLiteral("Compile date: ") + kCompileDate + QStringLiteral(" Filedate: ") +
          Non_dependant::FileDate(),
      QStringLiteral("error description: ") + QString::number(number) + QStringLiteral(", ") +
          description,
      QStringLiteral("Location of error: ") + location + QStringLiteral(", line: ") +
          QString::number(line),
      QStringLiteral("Routine specific information: ") + extra,
      QStringLiteral("App.path = ") + app_path,
      QStringLiteral("Program runtime = ") +
          Non_dependant::Display_Mill_Time(Program_Runtime_ms(), false),
      QStringLiteral("PC name = ") +
          Or(g_Program.Computer_Name, Non_dependant::Get_Computer_Name()) +
          QStringLiteral(", Windows version: ") + os + QStringLiteral(" CPU = ") +
          g_Program.CPU_Bitness + QStringLiteral(" OS = ") + g_Program.OS_Bitness,
  };
}

QStringList Report_Part(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines) {
    // Everything after the first empty line is dropped: {"a", "", "b"} gives {"a"}.
    if (l.isEmpty()) break;
    out << l;
  }
  return out;
}

QString Log_Block(const QStringList& lines, const QString& comment) {
  QString block;
  for (const QString& l : Report_Part(lines)) block += l + QStringLiteral("\r\n");
  QString c = comment;
  // CR LF pairs are first reduced to LF so they are not doubled, then every LF becomes CR LF:
  // "a\r\nb\nc" gives "a\r\nb\r\nc".
  c.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
  block += c + QStringLiteral("\r\n");
  block += QString(44, u'*') + QStringLiteral("\r\n");
  return block;
}

QString Error_Log_Path() {
  return g_Program.AppData_Folder + QStringLiteral("/Kavelund_errlog.txt");
}

void Append_Error_Log(const QStringList& lines, const QString& comment,
                      std::function<void(const std::optional<vb::Error>& failure)> done) {
  // Without a data folder the path would fall back to the file-system root.
  if (g_Program.AppData_Folder.isEmpty()) {
    // Here the callback runs at once on the caller's thread, before the function returns.
    done(vb::Error(vb::kPathNotFound, vb::Describe(vb::kPathNotFound)));
    return;
  }
  // The lambda maps the writer's errno: 0 means success, ENOENT means path not found, and anything
  // else means file access, carrying the writer's own reason text.
  kv::Append_To_Log(Error_Log_Path(), kv::ToCp1252(Log_Block(lines, comment)),
                    [done = std::move(done)](int err, const QString& why) {
                      if (err == 0)
                        done(std::nullopt);
                      else if (err == ENOENT)  // the data folder is gone
                        done(vb::Error(vb::kPathNotFound, vb::Describe(vb::kPathNotFound)));
                      else
                        done(vb::Error(vb::kFileAccess, why));
                    });
}

QUrl Mail_Url(const QString& email, const QString& subject, const QStringList& lines,
              const QString& comment) {
  // A blank or whitespace-only address gives an empty QUrl, which callers can test with isEmpty.
  if (email.trimmed().isEmpty()) return {};
  QString body;
  for (const QString& l : Report_Part(lines)) body += l + QStringLiteral("\r\n");
  // The comment follows two spaces and has no line end of its own.
  body += QStringLiteral("  ") + comment;
  // Only '@' stays literal in the address. Subject and body escape '&', '?', '=' and line ends, so
  // "a&b" becomes "a%26b" and cannot start a new field.
  const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(email.trimmed(), "@") +
                             "?Subject=" + QUrl::toPercentEncoding(subject) +
                             "&Body=" + QUrl::toPercentEncoding(body);
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

}  // namespace QDX_error_form
