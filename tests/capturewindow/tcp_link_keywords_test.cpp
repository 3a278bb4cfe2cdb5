// The start PC's keywords in the reads of its connection, each with the tick
// of the read that completed it.
#include "capturewindow/tcp_link_keywords.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

namespace {

using kv::Link_Read;
using kv::Start_Pc_Keyword;

// The keywords of a text as "Start@10 Ping@40".
QString Found_Text(const kv::Keyword_Scan::Text& text) {
  QStringList out;
  for (const auto& found : text.keywords) {
    const char* name = found.keyword == Start_Pc_Keyword::Start   ? "Start"
                       : found.keyword == Start_Pc_Keyword::Abort ? "Abort"
                                                                  : "Ping";
    out << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(found.tick);
  }
  return out.join(u' ');
}

// 1 MB of text with a start in its middle, read as the reader reads it: 64 KB
// at a time, the n-th read at tick 100 + n.
std::vector<Link_Read> Megabyte_With_A_Start() {
  const QByteArray half(512 << 10, 'x');
  const QByteArray all = half + "Kavelund Start%" + half;
  std::vector<Link_Read> reads;
  for (qsizetype at = 0; at < all.size(); at += 64 << 10)
    reads.push_back({all.mid(at, 64 << 10), static_cast<uint32_t>(100 + reads.size())});
  return reads;
}

TEST(KeywordScan, EachKeywordCountsFromTheReadThatCompletedIt) {
  struct Case {
    const char* name;
    // The texts in turn, each the reads taken together by the UI thread.
    std::vector<std::vector<Link_Read>> texts;
    QStringList found;  // per text
  } cases[] = {
      {"a start alone", {{{"Kavelund Start%", 10}}}, {"Start@10"}},
      {"a ping, CR LF and junk behind the start keep its tick",
       {{{"Kavelund Start%", 10}, {"Kavelund Ping%", 40}, {"\r\n", 110}, {"junk", 310}}},
       {"Start@10 Ping@40"}},
      {"a start behind other reads has its own tick",
       {{{"hello\r\n", 10}, {"Kavelund Start%\r\n", 30}, {"Kavelund Abort%", 90}}},
       {"Start@30 Abort@90"}},
      {"a keyword split over reads counts from the last",
       {{{"Kavelund St", 10}, {"art%", 20}}},
       {"Start@20"}},
      {"split over two texts, once", {{{"Kavelund St", 10}}, {{"art%", 20}}}, {"", "Start@20"}},
      {"split at a %", {{{"Kav%elund St%", 10}}, {{"%a%rt%", 20}}}, {"", "Start@20"}},
      {"a read of only % and rings inside it",
       {{{"Kavelund Sta", 10}, {"%\xA4", 20}, {"rt", 30}}},
       {"Start@30"}},
      {"a keyword whole in the text before acts once",
       {{{"Kavelund Start", 10}},
        {{"%Kavelund Abort%", 20}},
        {{"Kavelund Ping", 30}},
        {{"g%", 40}}},
       {"Start@10", "Abort@20", "Ping@30", ""}},
      {"starts and aborts in order",
       {{{"Kavelund Start%Kavelund Abort%Kavelund Start%", 10}}},
       {"Start@10 Abort@10 Start@10"}},
      {"a start repeated at once counts once",
       {{{"Kavelund Start%", 10}, {"Kavelund Start%", 20}}},
       {"Start@10"}},
      {"one ping a text", {{{"Kavelund Ping%Kavelund Ping%", 10}}}, {"Ping@10"}},
      {"lower case", {{{"kavelund start%", 10}}}, {""}},
      {"a start in the middle of 1 MB", {Megabyte_With_A_Start()}, {"Start@108"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::Keyword_Scan scan;
    QStringList found;
    for (const auto& reads : c.texts) found << Found_Text(scan.Scan(reads));
    EXPECT_EQ(found, c.found);
  }
}

TEST(KeywordScan, TheTextHasNoPercentNorRingsAndTellsWhatMayGoOn) {
  kv::Keyword_Scan scan;
  const kv::Keyword_Scan::Text text = scan.Scan({{"\xA4Kavelund \xA4Ping%", 5}, {"Kavel", 6}});
  EXPECT_EQ(text.text, "Kavelund PingKavel");
  EXPECT_TRUE(text.rings);
  EXPECT_TRUE(scan.Ends_In_Partial_Keyword()) << "\"Kavel\" may begin a keyword";
  scan.Reset();  // a new connection
  EXPECT_FALSE(scan.Ends_In_Partial_Keyword());
  EXPECT_EQ(Found_Text(scan.Scan({{"und Start%", 7}})), "") << "nothing kept after a reset";
  EXPECT_FALSE(scan.Scan({{"x", 8}}).rings);
  EXPECT_FALSE(scan.Ends_In_Partial_Keyword());
}

}  // namespace
