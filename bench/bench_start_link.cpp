// The start PC link's reading of a flood: what its thread gets through a
// second, for a start behind a flood arrives only as fast as the flood ahead
// of it is read (the start PC's system holds it back while the station's
// receive buffer is full).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <thread>

#include "startlink/keyword_scan.h"
#include "startlink/link_thread.h"

namespace {

// Text the size of one read, without a keyword; `terminators`: a "%" every
// 16 bytes, as a flood of short messages has.
QByteArray Junk(bool terminators) {
  QByteArray read(kv::Link_Thread::kReadSize, 'x');
  for (qsizetype i = 0; i < read.size(); i += 16) {
    read[i] = ' ';
    if (terminators) read[i + 1] = '%';
  }
  return read;
}

// One read scanned as the link's thread scans it.
void BM_ScanRead(benchmark::State& state) {
  const QByteArray read = Junk(state.range(0) != 0);
  kv::Keyword_Scan scan;
  kv::Received_Text text;
  for (auto _ : state) {
    scan.Scan(read, 1, text);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * read.size());
}
BENCHMARK(BM_ScanRead)->Arg(0)->Arg(1)->ArgName("terminators");

// A start PC writes 64 MB over the loopback; the link's thread reads and
// scans it all, nobody taking (the UI thread held).
void BM_LinkReadsAFlood(benchmark::State& state) {
  constexpr qsizetype kFlood = qsizetype(64) << 20;
  std::atomic<qsizetype> read = 0;
  kv::Link_Thread link({});
  link.Set_Ticks([&](uint32_t, qsizetype bytes) {
    read += bytes;
    return 0u;
  });
  if (!link.Listen(0).isEmpty()) return state.SkipWithError("cannot listen");
  const QByteArray chunk = Junk(false).repeated(16);
  for (auto _ : state) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(link.Port());
    const int pc = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(pc, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      return state.SkipWithError("cannot connect");
    read = 0;
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype sent = 0; sent < kFlood; sent += chunk.size())
      if (send(pc, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) != chunk.size())
        return state.SkipWithError("send failed");
    while (read < kFlood) std::this_thread::yield();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    close(pc);
    link.Take();
  }
  state.SetBytesProcessed(state.iterations() * kFlood);
}
BENCHMARK(BM_LinkReadsAFlood)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
