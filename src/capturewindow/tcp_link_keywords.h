#pragma once
// The keywords of what the start PC sends. The reads given together are one
// received text: every "%" and ring (0xA4) is taken out and the rest is
// searched for each keyword, so white space, line ends, other words or any
// amount of text around a keyword never hide it. The last bytes that could
// begin a keyword are kept for the next text, so a keyword split over reads
// counts, once, when its last byte comes. Each keyword carries the tick of
// the read that holds its last byte: what came after it never moves it.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace kv {

enum class Start_Pc_Keyword { Start, Abort, Ping };

// One read of the start PC's connection and the tick taken at it.
struct Link_Read {
  QByteArray data;
  uint32_t tick = 0;
};

class Keyword_Scan {
 public:
  struct Found {
    Start_Pc_Keyword keyword;
    uint32_t tick;  // of the read that completed it
  };
  struct Text {
    QByteArray text;  // the reads, "%" and rings taken out
    bool rings = false;
    // In the order they stand. A start or an abort acts wherever it stands,
    // so an abort and the start after it are both kept; one repeated right
    // after itself adds nothing. A text's pings give one ping.
    std::vector<Found> keywords;
  };
  // Searches the reads (oldest first) as one received text.
  Text Scan(const std::vector<Link_Read>& reads);
  // The texts so far end with what could begin a keyword.
  bool Ends_In_Partial_Keyword() const { return !keyword_start_.isEmpty(); }
  // A new connection starts with nothing kept.
  void Reset() { keyword_start_.clear(); }

 private:
  QByteArray keyword_start_;
};

}  // namespace kv
