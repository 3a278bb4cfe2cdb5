#pragma once
// The keywords of what the start PC sends, found on the link's thread as each
// read arrives. Every "%" and ring (0xA4) is taken out and the rest is
// searched for each keyword, so white space, line ends, other words or any
// amount of text around a keyword never hide it. Only the last bytes that
// could begin a keyword are kept for the next read, so a keyword split over
// reads counts, once, when its last byte comes, and a flood keeps nothing
// else. Each keyword carries the tick of the read that holds its last byte:
// what came after it never moves it.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

enum class Start_Pc_Keyword { Start, Abort, Ping };

// A received text is logged as one line at most this long (then shortened).
inline constexpr int kReceivedLineChars = 256;

struct Found_Keyword {
  Start_Pc_Keyword keyword;
  uint32_t tick;  // of the read that completed it
};

// What one connection sent between two takes of the UI thread: one received
// text, as much of it as the UI thread needs to decide on it. The bytes
// themselves are not kept.
struct Received_Text {
  // Its start as the log line shows it: from the first byte that is not
  // white space, kReceivedLineChars bytes at most, "%" and rings taken out.
  QByteArray line;
  bool longer = false;  // more than fits in `line`, not all white space
  bool rings = false;
  // In the order they stand. A start or an abort acts wherever it stands,
  // so an abort and the start after it are both kept; one repeated right
  // after itself adds nothing. A text's pings give one ping.
  std::vector<Found_Keyword> keywords;
  // The text so far ends with what could begin a keyword.
  bool partial = false;
  // What the keywords found so far make of the next one, whether or not
  // there was room to keep them.
  bool pinged = false;
  std::optional<Start_Pc_Keyword> last_command;

  // Nothing the UI thread would act on or log (white space, "%").
  bool Empty() const { return line.isEmpty() && !rings && keywords.empty(); }
};

// Bytes the log line takes for white space at a text's ends: control
// characters (shown as blanks), the blank and the no-break space.
inline bool Blank_Byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || b == 0xA0;
}

class Keyword_Scan {
 public:
  // Searches one read of the connection (at `tick`) and adds it to `text`,
  // the received text it belongs to.
  void Scan(QByteArrayView read, uint32_t tick, Received_Text& text);
  // A new connection starts with nothing kept.
  void Reset() { tail_.clear(); }

 private:
  QByteArray tail_;  // what may begin a keyword
};

}  // namespace kv
