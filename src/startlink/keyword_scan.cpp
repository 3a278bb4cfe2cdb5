#include "startlink/keyword_scan.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace kv {
namespace {

constexpr char kRing = '\xA4';
constexpr char kTerminator = '%';

constexpr std::pair<const char*, Start_Pc_Keyword> kKeywords[] = {
    {"Kavelund Start", Start_Pc_Keyword::Start},
    {"Kavelund Abort", Start_Pc_Keyword::Abort},
    {"Kavelund Ping", Start_Pc_Keyword::Ping}};
constexpr qsizetype kLongestKeyword = [] {
  qsizetype longest = 0;
  for (const auto& [word, keyword] : kKeywords)
    longest = std::max<qsizetype>(longest, std::char_traits<char>::length(word));
  return longest;
}();

struct Place {
  qsizetype end;  // one past the keyword's last byte
  Start_Pc_Keyword keyword;
  bool operator<(const Place& o) const { return end < o.end; }
};

// The keywords of `search` in the order they stand, leaving out those that
// lie wholly in its first `kept` bytes (read before, found then); the first
// ping only.
void Keywords_In(QByteArrayView search, qsizetype kept, std::vector<Place>& found) {
  found.clear();
  for (const auto& [word, keyword] : kKeywords) {
    const QByteArrayView needle(word);
    for (qsizetype at = search.indexOf(needle, std::max<qsizetype>(0, kept - needle.size() + 1));
         at >= 0; at = search.indexOf(needle, at + needle.size())) {
      found.push_back({at + needle.size(), keyword});
      if (keyword == Start_Pc_Keyword::Ping) break;
    }
  }
  std::sort(found.begin(), found.end());
}

// The longest end of `search` that a keyword begins with (never a whole
// keyword): what the next read may complete.
QByteArray Keyword_Start(QByteArrayView search) {
  for (qsizetype n = std::min(search.size(), kLongestKeyword - 1); n > 0; --n) {
    const QByteArrayView end = search.last(n);
    for (const auto& [word, keyword] : kKeywords) {
      const QByteArrayView whole(word);
      if (n < whole.size() && whole.startsWith(end)) return end.toByteArray();
    }
  }
  return {};
}

// The log line takes the text's first bytes from its first that is not
// white space; past its room it only notes that more than white space came.
void Add_To_Line(QByteArrayView bytes, Received_Text& text) {
  qsizetype from = 0;
  if (text.line.isEmpty())
    while (from < bytes.size() && Blank_Byte(bytes[from])) ++from;
  const qsizetype take =
      std::min<qsizetype>(bytes.size() - from, kReceivedLineChars - text.line.size());
  if (take > 0) {
    text.line.append(bytes.data() + from, take);
    from += take;
  }
  if (!text.longer)
    text.longer =
        std::any_of(bytes.begin() + from, bytes.end(), [](char c) { return !Blank_Byte(c); });
}

void Add_Keyword(Start_Pc_Keyword keyword, uint32_t tick, Received_Text& text) {
  if (keyword == Start_Pc_Keyword::Ping) {
    if (text.pinged) return;
    text.pinged = true;
  } else {
    if (text.last_command == keyword) return;
    text.last_command = keyword;
  }
  text.keywords.push_back({keyword, tick});
}

}  // namespace

void Keyword_Scan::Scan(QByteArrayView read, uint32_t tick, Received_Text& text) {
  // Kept by the thread from read to read: the link's thread scans every read
  // in the same room.
  thread_local std::vector<char> search;
  thread_local std::vector<Place> found;
  search.assign(tail_.begin(), tail_.end());
  const qsizetype kept = tail_.size();
  for (const char c : read) {
    if (c == kRing)
      text.rings = true;
    else if (c != kTerminator)
      search.push_back(c);
  }
  const QByteArrayView all(search.data(), qsizetype(search.size()));
  Add_To_Line(all.sliced(kept), text);
  Keywords_In(all, kept, found);
  for (const Place& place : found) Add_Keyword(place.keyword, tick, text);
  tail_ = Keyword_Start(all);
  text.partial = !tail_.isEmpty();
}

}  // namespace kv
