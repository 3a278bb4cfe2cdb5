#include "capturewindow/tcp_link_keywords.h"

#include <QByteArrayView>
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

// The keywords of a text in the order they stand, leaving out those that lie
// wholly in its first `kept` bytes (read before, found then).
std::vector<Place> Keywords_In(const QByteArray& text, qsizetype kept) {
  std::vector<Place> found;
  for (const auto& [word, keyword] : kKeywords) {
    const QByteArrayView needle(word);
    for (qsizetype at = text.indexOf(needle, std::max<qsizetype>(0, kept - needle.size() + 1));
         at >= 0; at = text.indexOf(needle, at + needle.size())) {
      found.push_back({at + needle.size(), keyword});
      if (keyword == Start_Pc_Keyword::Ping) break;
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<Place> out;
  std::optional<Start_Pc_Keyword> last_command;
  for (const Place& place : found) {
    if (place.keyword != Start_Pc_Keyword::Ping) {
      if (last_command == place.keyword) continue;
      last_command = place.keyword;
    }
    out.push_back(place);
  }
  return out;
}

// The longest end of the text that a keyword begins with (never a whole
// keyword): what the next text may complete.
QByteArray Keyword_Start(const QByteArray& text) {
  for (qsizetype n = std::min(text.size(), kLongestKeyword - 1); n > 0; --n) {
    const QByteArrayView end = QByteArrayView(text).last(n);
    for (const auto& [word, keyword] : kKeywords) {
      const QByteArrayView whole(word);
      if (n < whole.size() && whole.startsWith(end)) return end.toByteArray();
    }
  }
  return {};
}

}  // namespace

Keyword_Scan::Text Keyword_Scan::Scan(const std::vector<Link_Read>& reads) {
  Text out;
  // Where each read's text ends in the text of them all.
  std::vector<qsizetype> ends;
  ends.reserve(reads.size());
  qsizetype size = 0;
  for (const Link_Read& read : reads) size += read.data.size();
  out.text.reserve(size);
  for (const Link_Read& read : reads) {
    for (const char c : read.data) {
      if (c == kRing)
        out.rings = true;
      else if (c != kTerminator)
        out.text.append(c);
    }
    ends.push_back(out.text.size());
  }
  const qsizetype kept = keyword_start_.size();
  const QByteArray search = keyword_start_ + out.text;
  for (const Place& place : Keywords_In(search, kept)) {
    // A keyword found here ends in this text, never in the part kept.
    const qsizetype last = place.end - 1 - kept;
    const auto read = std::upper_bound(ends.begin(), ends.end(), last) - ends.begin();
    out.keywords.push_back({place.keyword, reads[static_cast<size_t>(read)].tick});
  }
  keyword_start_ = Keyword_Start(search);
  return out;
}

}  // namespace kv
