// The results window on the screens officials bring: on each, every control
// (the export folder, "Share name" and Export among them) can be reached and
// read, nothing is cut at the right edge, and the export message covers no
// row.
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "coreui/picture_box.h"
#include "results/export_panel.h"
#include "results/judging_fixture.h"
#include "results/print_fixture.h"
#include "support/screen_size.h"

namespace kvtest {
namespace {

class ResultsWindowScreen : public Judging {
 protected:
  // A judged heat in the results window as the program puts it together,
  // shown after an export.
  void Walk() {
    Heat_Plan plan;
    plan.heat_id = QStringLiteral("K1 500m A");
    plan.start_local = 36930250;
    Frm_kanot_2& w = Open(plan);
    panel = new kvres::Export_Panel(station.File(), results.get());
    results->Embed_Export_Panel(panel);
    results->Embed_Printer_Choice(panel->Frm_printer);
    results->Embed_Export_Message(panel->Frm_export_mess);
    QObject::connect(judge.get(), &kvres::Heat_Judge::List_Shown, panel,
                     &kvres::Export_Panel::Show_Results);
    panel->Show_Printer(QStringLiteral("Cups-PDF-Office"));
    for (int lane : {1, 2, 3, 4, 5, 6, 7, 8, 9}) Key(w, 2 + lane % 3, Qt::Key_0 + lane);
    results->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(kvres::Choose_Export_Folder(dir.path()));
    panel->Cmd_export->click();
    ASSERT_TRUE(panel->Frm_export_mess->isVisible()) << dialogs.Last().toStdString();
  }
  QScrollArea* Scroller() {
    return results->findChild<QScrollArea*>(QStringLiteral("Frm_results_scroll"));
  }
  // The export message, laid over nothing else.
  QStringList Covered_By_Message() {
    QStringList covered;
    const QRect message = panel->Frm_export_mess->geometry();
    for (QWidget* w : panel->Frm_export_mess->parentWidget()->findChildren<QWidget*>(
             QString(), Qt::FindDirectChildrenOnly))
      if (w != panel->Frm_export_mess && w->isVisible() && w->geometry().intersects(message))
        covered << w->objectName();
    return covered;
  }

  kvres::Export_Panel* panel = nullptr;
  Pdf_Printers printers{QStringLiteral("/dev/null")};
};

TEST_F(ResultsWindowScreen, FitsA1366x768Screen) {
  if (!On_Screen(1366, 768)) return;
  Walk();
  EXPECT_EQ(Controls_Out_Of_Reach(results.get()).join(u'\n').toStdString(), "");
  EXPECT_EQ(Covered_By_Message().join(u' ').toStdString(), "");
  EXPECT_FALSE(Scroller()->verticalScrollBar()->isVisible()) << "everything in sight at once";
}

TEST_F(ResultsWindowScreen, FitsA1920x1080Screen) {
  if (!On_Screen(1920, 1080)) return;
  Walk();
  EXPECT_EQ(Controls_Out_Of_Reach(results.get()).join(u'\n').toStdString(), "");
  EXPECT_EQ(Covered_By_Message().join(u' ').toStdString(), "");
}

TEST_F(ResultsWindowScreen, ScrollsOnAScreenTooSmallForAnyArrangement) {
  if (!On_Screen(1024, 600)) return;
  Walk();
  EXPECT_EQ(Controls_Out_Of_Reach(results.get(), Scroller()).join(u'\n').toStdString(), "");
  EXPECT_TRUE(Scroller()->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace kvtest
