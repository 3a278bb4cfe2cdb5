#include "startlink/keyword_scan.h"

#include <algorithm>
#include <cstring>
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

// Every keyword begins with this; found first, its word checked after.
constexpr char kPrefix[] = "Kavelund ";
constexpr qsizetype kPrefixSize = qsizetype(sizeof kPrefix) - 1;

struct Place {
  qsizetype end;  // one past the keyword's last byte
  Start_Pc_Keyword keyword;
};

// The keywords of `search` in the order they stand, leaving out those that
// lie wholly in its first `kept` bytes (read before, found then).
void Keywords_In(QByteArrayView search, qsizetype kept, std::vector<Place>& found) {
  found.clear();
  const char* base = search.data();
  const qsizetype size = search.size();
  // The prefix never overlaps itself: the next one starts past this one.
  for (qsizetype from = std::max<qsizetype>(0, kept - kLongestKeyword + 1); from < size;) {
    const void* hit = memmem(base + from, size_t(size - from), kPrefix, size_t(kPrefixSize));
    if (!hit) break;
    const qsizetype at = static_cast<const char*>(hit) - base;
    const QByteArrayView rest = search.sliced(at);
    for (const auto& [word, keyword] : kKeywords) {
      const QByteArrayView whole(word);
      if (rest.startsWith(whole) && at + whole.size() > kept)
        found.push_back({at + whole.size(), keyword});
    }
    from = at + kPrefixSize;
  }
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
  const qsizetype kept = tail_.size();
  search.resize(size_t(kept + read.size()));
  std::memcpy(search.data(), tail_.constData(), size_t(kept));
  char* out = search.data() + kept;
  // Most reads of a flood hold neither: copied whole.
  if (!std::memchr(read.data(), kTerminator, size_t(read.size())) &&
      !std::memchr(read.data(), kRing, size_t(read.size()))) {
    std::memcpy(out, read.data(), size_t(read.size()));
    out += read.size();
  } else {
    bool rings = false;
    for (const char c : read) {
      *out = c;
      rings |= c == kRing;
      out += c != kRing && c != kTerminator;
    }
    text.rings |= rings;
  }
  const QByteArrayView all(search.data(), out - search.data());
  Add_To_Line(all.sliced(kept), text);
  Keywords_In(all, kept, found);
  for (const Place& place : found) Add_Keyword(place.keyword, tick, text);
  tail_ = Keyword_Start(all);
  text.partial = !tail_.isEmpty();
}

}  // namespace kv
