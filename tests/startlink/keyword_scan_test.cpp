// The start PC's keywords in the reads of its connection, each with the tick
// of the read that completed it, found as each read comes with nothing but
// what may begin a keyword kept.
#include "startlink/keyword_scan.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

namespace {

using kv::Start_Pc_Keyword;

struct Read {
  QByteArray data;
  uint32_t tick;
};

// The keywords of a text as "Start@10 Ping@40".
QString Found_Text(const kv::Received_Text& text) {
  QStringList out;
  for (const auto& found : text.keywords) {
    const char* name = found.keyword == Start_Pc_Keyword::Start   ? "Start"
                       : found.keyword == Start_Pc_Keyword::Abort ? "Abort"
                                                                  : "Ping";
    out << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(found.tick);
  }
  return out.join(u' ');
}

// The reads of one text, each scanned as it comes.
kv::Received_Text Scan(kv::Keyword_Scan& scan, const std::vector<Read>& reads) {
  kv::Received_Text text;
  for (const Read& read : reads) scan.Scan(read.data, read.tick, text);
  return text;
}

// 1 MB of text with a start in its middle, read as the link reads it: 64 KB
// at a time, the n-th read at tick 100 + n.
std::vector<Read> Megabyte_With_A_Start() {
  const QByteArray half(512 << 10, 'x');
  const QByteArray all = half + "Kavelund Start%" + half;
  std::vector<Read> reads;
  for (qsizetype at = 0; at < all.size(); at += 64 << 10)
    reads.push_back({all.mid(at, 64 << 10), static_cast<uint32_t>(100 + reads.size())});
  return reads;
}

TEST(KeywordScan, EachKeywordCountsFromTheReadThatCompletedIt) {
  struct Case {
    const char* name;
    // The texts in turn, each the reads the UI thread takes together.
    std::vector<std::vector<Read>> texts;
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
      {"a start repeated behind a ping counts once",
       {{{"Kavelund Start%Kavelund Ping%", 10}, {"Kavelund Start%", 20}}},
       {"Start@10 Ping@10"}},
      {"one ping a text",
       {{{"Kavelund Ping%Kavelund Ping%", 10}, {"Kavelund Ping%", 20}}, {{"Kavelund Ping%", 30}}},
       {"Ping@10", "Ping@30"}},
      {"lower case", {{{"kavelund start%", 10}}}, {""}},
      {"a start in the middle of 1 MB", {Megabyte_With_A_Start()}, {"Start@108"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::Keyword_Scan scan;
    QStringList found;
    for (const auto& reads : c.texts) found << Found_Text(Scan(scan, reads));
    EXPECT_EQ(found, c.found);
  }
}

// What the log line needs of a text is kept, whatever its size: its start
// from the first byte that is not white space, and whether more than white
// space follows it. Rings and what may go on are told.
TEST(KeywordScan, TheTextKeepsItsLineWithoutPercentNorRingsAndTellsWhatMayGoOn) {
  const QByteArray long_line(kv::kReceivedLineChars, 'x');
  struct Case {
    const char* name;
    std::vector<Read> reads;
    QByteArray line;
    bool longer;
  } cases[] = {
      {"white space before it is left out",
       {{" \r\n\t\xA0", 1}, {"\r\nKavelund \xA4Ping%", 2}, {"  ", 3}},
       "Kavelund Ping  ",
       false},
      {"only white space", {{"\r\n%%", 1}, {"\xA0\x01", 2}}, "", false},
      {"a megabyte of blanks, then text",
       {{QByteArray(1 << 20, ' '), 1}, {"hello", 2}},
       "hello",
       false},
      {"a full line and white space", {{long_line + "\r\n   ", 1}}, long_line, false},
      {"a full line and more", {{long_line, 1}, {"\r\n  y", 2}}, long_line, true},
      {"a megabyte", {Megabyte_With_A_Start()}, long_line, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::Keyword_Scan scan;
    const kv::Received_Text text = Scan(scan, c.reads);
    EXPECT_EQ(text.line, c.line);
    EXPECT_EQ(text.longer, c.longer);
  }

  kv::Keyword_Scan scan;
  kv::Received_Text text = Scan(scan, {{"\xA4Kavelund \xA4Ping%", 5}, {"Kavel", 6}});
  EXPECT_EQ(text.line, "Kavelund PingKavel");
  EXPECT_TRUE(text.rings);
  EXPECT_TRUE(text.partial) << "\"Kavel\" may begin a keyword";
  scan.Reset();  // a new connection
  text = Scan(scan, {{"und Start%", 7}});
  EXPECT_EQ(Found_Text(text), "") << "nothing kept after a reset";
  EXPECT_FALSE(text.partial);
  EXPECT_TRUE(Scan(scan, {{"%%", 8}}).Empty());
  EXPECT_FALSE(Scan(scan, {{"x", 8}}).rings);
}

}  // namespace
