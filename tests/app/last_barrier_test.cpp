// The program's last barrier: an error that no handler trapped reaches the
// error report, and the program goes on.
#include "app/last_barrier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/error_handler.h"
#include "core/vb.h"

namespace {

// Raises a program error for QEvent::User and throws a standard exception for User + 1; any other
// type is passed to QObject::event unchanged.
class Untrapped : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) vb::Raise(vb::kNoObject, {}, QStringLiteral("heats"));
    if (e->type() == QEvent::User + 1) throw std::runtime_error("out of order");
    return QObject::event(e);
  }
};

TEST(LastBarrier, AnErrorNoHandlerTrappedIsReportedAndTheEventCountsAsNotHandled) {
  Untrapped target;
  // The object name is what the report uses to say where the event went.
  target.setObjectName(QStringLiteral("Command_close"));
  const struct {
    QEvent::Type type;
    const char* said;
  } cases[] = {{QEvent::User, "91"}, {QEvent::Type(QEvent::User + 1), "out of order"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // Clearing before each case lets the report hold only that case's lines.
    QDX_error_form::Clear_Text_Array();
    QEvent event(c.type);
    // Deliver_Trapped returns false for a trapped error, so the event counts as not handled.
    const bool handled = kvapp::Deliver_Trapped(
        &target, &event, [&] { return QCoreApplication::instance()->notify(&target, &event); });
    EXPECT_FALSE(handled);
    const QString report = QDX_error_form::Report_Lines().join(u'\n');
    EXPECT_TRUE(report.contains(QStringLiteral("Event %1 to Command_close of Module "
                                               "Kavelund_Application")
                                    .arg(static_cast<int>(c.type))))
        << report.toStdString();
    // The report must carry the case's text: "91" for the raised error, or the exception's
    // message.
    EXPECT_TRUE(report.contains(QString::fromLatin1(c.said))) << report.toStdString();
  }
  QDX_error_form::Clear_Text_Array();
  // An event that throws nothing is delivered as it is.
  QEvent quiet(QEvent::Type(QEvent::User + 2));
  kvapp::Deliver_Trapped(&target, &quiet,
                         [&] { return QCoreApplication::instance()->notify(&target, &quiet); });
  // An event that throws nothing must add no report lines.
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(QString()).isEmpty());
}

}  // namespace
