/*
 * Ending() hands out the Program_End a test installed with Set_Ending, else a process ending that
 * exits at once, or for Quit leaves the running Qt event loop.
 */
#include "core/program_end.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

namespace kv {
namespace {

class Process_End final : public Program_End {
 public:
  void End_Now(int code) override { std::exit(code); }
  void Quit(int code) override {
    // Leaving the loop needs an application object and a loop running on this thread; otherwise
    // Quit exits at once.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
      QCoreApplication::exit(code);
    else
      std::exit(code);
  }
};

Program_End* g_installed = nullptr;

}  // namespace

Program_End& Ending() {
  static Process_End process;
  return g_installed ? *g_installed : process;
}

void Set_Ending(Program_End* ending) {
  g_installed = ending;
}

}  // namespace kv
