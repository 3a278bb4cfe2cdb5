#pragma once
// Windows on a screen of a given size. The offscreen screen's size is fixed
// when the test program starts, so a test that needs another one runs again
// in a child test program started on a screen of that size; the parent test
// passes when the child does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>

namespace kvtest {

// In the child: true, with the primary screen `width` x `height`. In the
// parent: starts the child for the running test, reports its failures and
// gives false (the test then ends).
inline bool On_Screen(int width, int height) {
  const QByteArray size = QByteArray::number(width) + 'x' + QByteArray::number(height);
  if (qgetenv("KV_TEST_SCREEN") == size) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screen.size(), QSize(width, height));
    return screen.size() == QSize(width, height);
  }
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) {
    ADD_FAILURE() << "cannot write " << config.toStdString();
    return false;
  }
  file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1,)"
                            R"( "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                            R"( "dpr": 1}]})")
                 .arg(width)
                 .arg(height)
                 .toUtf8());
  file.close();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
  env.insert(QStringLiteral("KV_TEST_SCREEN"), QString::fromLatin1(size));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2")
                   .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
  const bool ended = child.waitForFinished(100000);
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
      << "on a " << size.constData() << " screen:\n"
      << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << "the child ran no test:\n"
                                                                      << output.toStdString();
  return false;
}

// What an operator could not reach or read in `window`: every shown control
// that lies outside the screen's work area or sticks out of the control that
// holds it, and every caption wider than its button or label. One line each.
// Controls on the surface of `scroller` are scrolled into sight first.
inline QStringList Controls_Out_Of_Reach(QWidget* window, QScrollArea* scroller = nullptr) {
  QStringList out;
  const QRect work = window->screen()->availableGeometry();
  const auto name = [](const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
  };
  const auto text = [](const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  if (!work.contains(window->frameGeometry()))
    out << QStringLiteral("window at %1 outside the work area %2")
               .arg(text(window->frameGeometry()), text(work));
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow() || w->window() != window) continue;
    // A scrolled surface is larger than its view by design; its controls count.
    if (scroller && w == scroller->widget()) continue;
    const bool scrolled = scroller && scroller->widget()->isAncestorOf(w);
    // The whole control, not only its text cursor as ensureWidgetVisible
    // takes it for a text box.
    if (scrolled) {
      const QRect on_surface(w->mapTo(scroller->widget(), QPoint(0, 0)), w->size());
      scroller->ensureVisible(on_surface.center().x(), on_surface.center().y(),
                              (w->width() + 1) / 2, (w->height() + 1) / 2);
    }
    const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (!work.contains(global))
      out << QStringLiteral("%1 at %2 outside the work area").arg(name(w), text(global));
    const QRect viewport(scroller ? scroller->viewport()->mapToGlobal(QPoint(0, 0)) : QPoint(),
                         scroller ? scroller->viewport()->size() : QSize());
    if (scrolled && !viewport.contains(global))
      out << QStringLiteral("%1 at %2 cannot be scrolled into sight").arg(name(w), text(global));
    if (!w->parentWidget()->rect().contains(w->geometry()))
      out << QStringLiteral("%1 at %2 sticks out of %3 (%4)")
                 .arg(name(w), text(w->geometry()), name(w->parentWidget()),
                      text(w->parentWidget()->rect()));
    int needed = 0;
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
      needed = b->sizeHint().width();
    if (auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty())
      needed = l->sizeHint().width();
    if (needed > w->width())
      out << QStringLiteral("%1 cuts its text: %2 wide, needs %3")
                 .arg(name(w))
                 .arg(w->width())
                 .arg(needed);
  }
  return out;
}

// The screen as the operator sees it, for looking at: the program's shown
// windows, each under a title bar of the style's height, saved as
// `name`.png in the folder KV_TEST_SHOTS names (nothing without it). The
// offscreen screen keeps no stacking order: the windows of `on_top` are
// drawn last, in their order, and tool windows above the other windows.
inline void Save_Screen(const QString& name, const QList<QWidget*>& on_top = {}) {
  const QString folder = qEnvironmentVariable("KV_TEST_SHOTS");
  if (folder.isEmpty()) return;
  QImage screen(QGuiApplication::primaryScreen()->size(), QImage::Format_RGB32);
  screen.fill(QColor(80, 80, 80));
  QPainter p(&screen);
  QList<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !on_top.contains(w)) shown << w;
  std::stable_sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
    return a->windowType() != Qt::Tool && b->windowType() == Qt::Tool;
  });
  for (QWidget* w : on_top)
    if (w && w->isVisible()) shown << w;
  for (QWidget* w : shown) {
    const QRect client = w->geometry();
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    const QRect bar(client.left(), client.top() - title, client.width(), title);
    p.fillRect(bar, QColor(0, 0, 128));
    p.setPen(Qt::white);
    p.drawText(bar.adjusted(4, 0, 0, 0), Qt::AlignVCenter, w->windowTitle());
    p.drawPixmap(client.topLeft(), w->grab());
  }
  p.end();
  QDir().mkpath(folder);
  screen.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace kvtest
