#include "core/error_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <chrono>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/clock.h"

namespace QDX_error_form {
namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

QString Setting(const QString& key) {
  // Before the settings file is known there is no contact to read, and the
  // error path must not raise a message of its own.
  if (g_Program.Ini_File_Path.isEmpty()) return {};
  const QString value = Non_dependant::Read_Ini_String(QStringLiteral("settings"), key,
                                                       g_Program.Ini_File_Path, QString());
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
  for (int i = 1; i <= 4; ++i) c.postal << Setting(QStringLiteral("support_address_%1").arg(i));
  c.telephone = Setting(QStringLiteral("support_telephone"));
  return c;
}

QString Product_Name() {
  return Or(g_Program.Product_Name, kProductName);
}

int32_t Program_Runtime_ms() {
  if (g_Program.Init_Start_Tick != 0)
    return kv::TickDiff(kv::SystemClock().TickMs(),
                        static_cast<uint32_t>(g_Program.Init_Start_Tick));
  const auto elapsed = std::chrono::steady_clock::now() - kProcessStart;
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

QStringList Build_Report_Lines(const QString& description, int16_t number, int32_t line,
                               const QString& location, const QString& extra) {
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
    if (l.isEmpty()) break;
    out << l;
  }
  return out;
}

QString Log_Block(const QStringList& lines, const QString& comment) {
  QString block;
  for (const QString& l : Report_Part(lines)) block += l + QStringLiteral("\r\n");
  QString c = comment;
  c.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
  block += c + QStringLiteral("\r\n");
  block += QString(44, u'*') + QStringLiteral("\r\n");
  return block;
}

QString Error_Log_Path() {
  return g_Program.AppData_Folder + QStringLiteral("/Kavelund_errlog.txt");
}

void Append_Error_Log(const QStringList& lines, const QString& comment) {
  // Without a data folder the path would fall back to the file-system root.
  if (g_Program.AppData_Folder.isEmpty() || !QDir(g_Program.AppData_Folder).exists())
    vb::Raise(vb::kPathNotFound, vb::Describe(vb::kPathNotFound));
  QFile f(Error_Log_Path());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
    vb::Raise(vb::kFileAccess, f.errorString());
  const QByteArray bytes = kv::ToCp1252(Log_Block(lines, comment));
  if (f.write(bytes) != bytes.size() || !f.flush()) vb::Raise(vb::kFileAccess, f.errorString());
}

QUrl Mail_Url(const QString& email, const QString& subject, const QStringList& lines,
              const QString& comment) {
  if (email.trimmed().isEmpty()) return {};
  QString body;
  for (const QString& l : Report_Part(lines)) body += l + QStringLiteral("\r\n");
  body += QStringLiteral("  ") + comment;
  const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(email.trimmed(), "@") +
                             "?Subject=" + QUrl::toPercentEncoding(subject) +
                             "&Body=" + QUrl::toPercentEncoding(body);
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

namespace {

// Prints line after line from a left margin, like a printer's own Print
// statement, wrapping at the page edge and starting a new page when full.
class Page_Writer {
 public:
  Page_Writer(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {
    const double dpi = printer.resolution();
    x_ = static_cast<int>(100.0 * dpi / 1440.0);
    y_ = x_;
    top_ = y_;
  }
  void Font(int points, bool italic) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setItalic(italic);
    painter_.setFont(f);
  }
  void Line(const QString& text = {}) {
    const QRect page = painter_.viewport();
    const int width = std::max(1, page.width() - 2 * x_);
    const QFontMetrics fm(painter_.font(), &printer_);
    QRect needed = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    const int height = std::max(needed.height(), fm.lineSpacing());
    if (y_ + height > page.height() && y_ > top_) {
      if (!printer_.newPage()) vb::Raise(vb::kInvalidCall, QStringLiteral("Printer error"));
      y_ = top_;
    }
    if (!text.isEmpty())
      painter_.drawText(QRect(x_, y_, width, height), Qt::TextWordWrap | Qt::AlignLeft, text);
    y_ += height;
  }

 private:
  QPrinter& printer_;
  QPainter& painter_;
  int x_ = 0, y_ = 0, top_ = 0;
};

}  // namespace

void Print_Report(QPrinter& printer, const QStringList& lines, const QString& comment,
                  const Support_Contact& contact) {
  QPainter painter;
  if (!painter.begin(&printer)) vb::Raise(vb::kInvalidCall, QStringLiteral("Printer error"));
  Page_Writer w(printer, painter);
  w.Font(24, false);
  w.Line();
  w.Line(Product_Name() + QStringLiteral(" Error report"));
  w.Line();
  w.Font(10, false);
  for (const QString& l : Report_Part(lines)) w.Line(l);
  for (const QString& l : comment.split(u'\n')) w.Line(QString(l).remove(u'\r'));
  w.Font(10, true);
  w.Line(QStringLiteral("What to do with this error report?"));
  w.Font(10, false);
  w.Line(QStringLiteral(
      "To help fix the error, please report it by using any of the methods listed below!"));
  w.Line();
  w.Line(QStringLiteral("1 Send by normal mail to:"));
  for (int i = 0; i < 4; ++i) w.Line(contact.postal.value(i));
  w.Line();
  w.Line(QStringLiteral("2 E-mail to:"));
  w.Line(contact.email);
  w.Line();
  w.Line(QStringLiteral("3 Call"));
  w.Line(contact.telephone);
  if (!painter.end()) vb::Raise(vb::kInvalidCall, QStringLiteral("Printer error"));
}

}  // namespace QDX_error_form
