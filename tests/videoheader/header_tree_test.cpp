// The default tree, the text form and its parse, and the dump.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "platform/trace_sink.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"
#include "videoheader/cls_xml_header.h"
#include "videoheader/header_fixtures.h"

using hdrtest::Outcome;
using hdrtest::TreeDiff;

namespace {

// Fixes the fake clock and the start tick before each test, so that fields derived from uptime
// come out the same every run. The destructor puts Init_Start_Tick back to 0 so that later tests
// do not inherit it.
class HeaderTree : public ::testing::Test {
 protected:
  HeaderTree() {
    clock.tick = 100000;
    clock.uptime = 1000;
    g_Program.Init_Start_Tick = 95000;
  }
  ~HeaderTree() override { g_Program.Init_Start_Tick = 0; }

  // Builds the expected tree from the hand-made text. The text gets CR LF line endings and has its
  // date placeholders filled in, so it can match what Create_Header writes.
  pugi::xml_document Fixture() {
    QString text = hdrtest::WithCrLf(hdrtest::kDefaultRegattaHeader);
    text.replace(QStringLiteral("@FILEDATE@"), Non_dependant::FileDate());
    text.replace(QStringLiteral("@COMPILEDATE@"), kCompileDate);
    pugi::xml_document doc;
    // EXPECT rather than ASSERT, because gtest's ASSERT only works in void functions. A failed
    // parse is recorded here, and the document is returned anyway, so the TreeDiff that follows
    // fails too.
    EXPECT_EQ(kv::LoadXml(doc, text).errorCode, 0);
    return doc;
  }

  kvtest::FakeClock clock;
  // Collects the messages the code would show, so tests can check their count, text and style.
  kvtest::FakeDialogs dialogs;
  hdrtest::GlobalsForFixture globals;
};

// Checks the built tree three ways against the hand-made fixture: the tree itself, a fresh parse
// of its text, and the stored length against the text's size.
TEST_F(HeaderTree, FreshRegattaHeaderEqualsHandMadeFixture) {
  Cls_XML_header h;
  h.rgb(true);
  h.Create_Header();
  const pugi::xml_document expected = Fixture();

  EXPECT_EQ(TreeDiff(h.Document(), expected), "");
  pugi::xml_document parsed;
  ASSERT_EQ(kv::LoadXml(parsed, h.XML_string()).errorCode, 0);
  EXPECT_EQ(TreeDiff(parsed, expected), "");
  // XML_len reports the length of the last serialisation; right after the build it matches the
  // text.
  EXPECT_EQ(h.XML_len(), h.XML_string().size());
}

TEST_F(HeaderTree, ParsingTheTextGivesTheSameTreeAndHasXml) {
  Cls_XML_header built;
  built.rgb(true);
  built.Create_Header();
  const QString text = built.XML_string();

  Cls_XML_header read;
  read.XML_string(text);
  EXPECT_TRUE(read.Has_XML());
  EXPECT_EQ(TreeDiff(read.Document(), built.Document()), "");
  EXPECT_EQ(read.XML_string(), text);
  // The regatta test looks at the text given, which names the section.
  EXPECT_TRUE(read.is_Kavelund());
  // The built record never received text, so it is not seen as regatta even though its tree holds
  // a kavelund section.
  EXPECT_FALSE(built.is_Kavelund());
}

// Each input is given after a successful build, so a failed parse must also drop the built tree.
// The result is no XML, empty text and length 0. RGB_X then raises 91, and Comp_Name falls back to
// its default.
TEST_F(HeaderTree, GarbageLeavesNoXmlAndAnEmptyText) {
  for (const char* garbage : {"", "not xml at all", "<QDX_header><file_data></QDX_header>",
                              "<a/><b/>", "\xef\xbf\xbd<kavelund>"}) {
    SCOPED_TRACE(garbage);
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    h.XML_string(QString::fromUtf8(garbage));
    EXPECT_FALSE(h.Has_XML());
    EXPECT_EQ(h.XML_string(), "");
    EXPECT_EQ(h.XML_len(), 0);
    EXPECT_EQ(Outcome([&] { return h.RGB_X(); }), "raise 91");
    EXPECT_EQ(h.Comp_Name(), "Unknown computer name");
  }
  // None of these failures shows a dialog, unlike the development run in the next test.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HeaderTree, ParseFailureIsShownInADevelopmentRunWithLineAndSource) {
  g_Program.Compiled = false;
  Cls_XML_header h;
  h.XML_string(QStringLiteral("<QDX_header>\r\n<kavelund><x></y>\r\n</QDX_header>"));
  EXPECT_FALSE(h.Has_XML());
  // The text is kept as given, so the regatta test still sees it.
  EXPECT_TRUE(h.is_Kavelund());
  // Exactly one message is expected for the one failed parse.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const QString msg = dialogs.Last();
  EXPECT_TRUE(msg.startsWith("XML parse failed! reason = ")) << msg.toStdString();
  // The position names the mismatching end tag within its line.
  EXPECT_TRUE(msg.contains(" line = 16 srctext = <kavelund><x></y>")) << msg.toStdString();
}

TEST_F(HeaderTree, NewRecordIsEmpty) {
  Cls_XML_header h;
  EXPECT_FALSE(h.Has_XML());
  EXPECT_EQ(h.XML_len(), 0);
  EXPECT_EQ(h.XML_string(), "");
  EXPECT_FALSE(h.is_Kavelund());
}

// A setter changes the tree but leaves the stored length stale. Len_XML serialises again and
// updates it. The 20 characters of the new name add 17, so the default name text is 3 characters
// long.
TEST_F(HeaderTree, BuiltHeaderMayBeWrittenAndLengthFollowsLastSerialisation) {
  Cls_XML_header h;
  h.rgb(true);
  h.Create_Header();
  EXPECT_TRUE(h.Has_XML());
  const int16_t before = h.XML_len();
  h.Event_name(QStringLiteral("Regatta Vaxholm 2020"));
  EXPECT_EQ(h.XML_len(), before);
  EXPECT_EQ(h.Len_XML(), before + 17);
  EXPECT_EQ(h.XML_len(), before + 17);
}

// The 40000 characters push the text past the int16 limit of 32767. Len_XML still returns the full
// size, while XML_len raises 6.
TEST_F(HeaderTree, XmlLenAbove16BitsOverflows) {
  Cls_XML_header h;
  h.Create_Header();
  h.Event_name(QString(40000, u'x'));
  EXPECT_EQ(h.Len_XML(), h.XML_string().size());
  EXPECT_EQ(Outcome([&] { return h.XML_len(); }), "raise 6");
}

TEST_F(HeaderTree, SectionsFollowSwitchesAndModes) {
  Cls_XML_header plain;  // no rgb: file_data and kavelund only
  plain.Create_Header();
  std::string kinds;
  // Text nodes are shown as their length halved, so a two-character line break between elements
  // appears as |1|.
  for (pugi::xml_node n : plain.Document().child("QDX_header").children())
    kinds += n.type() == pugi::node_pcdata
                 ? std::string("|") + std::to_string(std::string(n.value()).size() / 2) + "|"
                 : std::string(n.name());
  EXPECT_EQ(kinds, "|1|file_data|1|kavelund|1|");

  // The mode is read during Create_Header, and it is put back right away so that later builds see
  // it off.
  kv::Station().Marathon_Mode = true;
  Cls_XML_header marathon;
  marathon.Create_Header();
  kv::Station().Marathon_Mode = false;
  // The mode has changed back since; the tree keeps the mode of its build.
  EXPECT_EQ(marathon.Marathon_mode(), "y");

  // With the section switched off, no kavelund element is written, and ElementText gives "(none)"
  // for the missing node.
  g_Program.Kavelund_Section = false;
  Cls_XML_header bare;
  bare.Create_Header();
  g_Program.Kavelund_Section = true;
  EXPECT_EQ(hdrtest::ElementText(bare.Document(), "//kavelund"), "(none)");
}

TEST_F(HeaderTree, GolfModeAddsStreamsAndTheGolfSection) {
  // The golf section needs both the global switch and the record's Golfing flag. The streams need
  // only the global.
  g_Program.Golf_Sections = true;
  Cls_XML_header h;
  h.Golfing(true);
  h.rgb(true);
  h.Create_Header();
  const pugi::xml_document& d = h.Document();
  pugi::xml_node fd = d.child("QDX_header").child("file_data");
  // Stream records close file_data with no line break after them.
  EXPECT_STREQ(fd.last_child().name(), "stream_header");
  EXPECT_STREQ(fd.last_child().attribute("id").value(), "2");
  EXPECT_STREQ(fd.last_child().previous_sibling().name(), "stream_header");
  // Two stream records, each with 25 child elements.
  EXPECT_EQ(d.select_nodes("//stream_header/*").size(), 2u * 25u);

  pugi::xml_node golf = d.child("QDX_header").child("golf");
  ASSERT_TRUE(golf);
  // The golf section holds 150 anp lines and 25 graph objects; the one with id 25 has 20 children.
  EXPECT_EQ(d.select_nodes("//animated_file/anp_line").size(), 150u);
  EXPECT_EQ(d.select_nodes("//graph_objects/graph_object").size(), 25u);
  EXPECT_EQ(d.select_nodes("//graph_object[@id='25']/*").size(), 20u);
  EXPECT_STREQ(golf.child("selection_box").next_sibling().value(), "\r\n\r\n\r\n");
  EXPECT_STREQ(golf.last_child().name(), "graph_objects");
  EXPECT_STREQ(golf.child("grade_record").first_child().name(), "b_grade_active");
  // Graded_at of a fresh build is a single space.
  EXPECT_EQ(h.Graded_at(), " ");
  EXPECT_STREQ(golf.child("grade_record").child("graded_at").next_sibling().name(), "slice_grade");
  // Golf mode without the record's switch: streams, but no section.
  Cls_XML_header streams_only;
  streams_only.Create_Header();
  EXPECT_EQ(hdrtest::ElementText(streams_only.Document(), "//golf"), "(none)");
  EXPECT_EQ(streams_only.Document().select_nodes("//stream_header").size(), 2u);

  // The whole golf tree survives its text form.
  Cls_XML_header read;
  read.XML_string(h.XML_string());
  EXPECT_EQ(TreeDiff(read.Document(), d), "");
}

// A rebuild starts over, so the heat result and the spec app inserted in between leave no trace in
// the text.
TEST_F(HeaderTree, RebuildReplacesEverything) {
  Cls_XML_header h;
  h.rgb(true);
  h.Create_Header();
  const QString first = h.XML_string();
  h.Heat_result(1, 3, 61234);
  h.Insert_Specapp();
  h.Create_Header();
  EXPECT_EQ(h.XML_string(), first);
}

// XML_bytes writes ISO-8859-1. The ö becomes byte F6, and the ampersand, angle brackets and quotes
// survive by escaping. The en dash and the boat lie outside Latin-1 and each turn into one '?',
// even though the boat takes two UTF-16 units in a QString.
TEST_F(HeaderTree, Latin1TextSurvivesTheFileBytes) {
  Cls_XML_header h;
  h.rgb(true);
  h.Create_Header();
  h.Event_name(QStringLiteral("Göteborg Kanot & <Kajak> \"Å\""));
  h.Heat_ID(1, QStringLiteral("Finale A – 1000 m \U0001F6A3"));  // dash and boat outside Latin-1
  const QByteArray bytes = h.XML_bytes();
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
  EXPECT_TRUE(bytes.contains("G\xf6teborg"));
  EXPECT_TRUE(bytes.contains("Finale A ? 1000 m ?<"));

  Cls_XML_header read;
  read.XML_bytes(bytes);
  ASSERT_TRUE(read.Has_XML());
  EXPECT_EQ(read.Event_name(), QStringLiteral("Göteborg Kanot & <Kajak> \"Å\""));
  EXPECT_EQ(read.Heat_ID(1), QStringLiteral("Finale A ? 1000 m ?"));
  // Reading the bytes and writing them again yields the same bytes.
  EXPECT_EQ(read.XML_bytes(), bytes);
}

// A temporary file with known content is named by a SYSTEM entity inside the header. Neither the
// text nor the event name may end up holding that content.
TEST_F(HeaderTree, ExternalEntitiesAreNeverFetched) {
  QTemporaryDir dir;
  QFile secret(dir.filePath("secret.txt"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("TOPSECRET");
  secret.close();
  const QString text = QStringLiteral(
                           "<?xml version=\"1.0\"?><!DOCTYPE QDX_header [<!ENTITY x SYSTEM "
                           "\"file://%1\">]><QDX_header><kavelund><event_name>&x;</event_name>"
                           "</kavelund></QDX_header>")
                           .arg(secret.fileName());
  Cls_XML_header h;
  h.XML_string(text);
  EXPECT_FALSE(h.XML_string().contains("TOPSECRET"));
  EXPECT_FALSE(h.Event_name().contains("TOPSECRET"));
}

// The old file is longer than nothing, so the byte-for-byte comparison also shows that the dump
// replaces the file rather than writing over its start.
TEST_F(HeaderTree, DumpWritesTheDataFolderFileAndNamesIt) {
  kvtest::TempDataFolder data;
  QFile old(data.File("xmldump.xml"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old dump, longer than nothing");
  old.close();

  Cls_XML_header h;
  h.rgb(true);
  h.Create_Header();
  h.Event_name(QStringLiteral("Göteborg"));
  const int16_t len = h.XML_len();
  h.Dump_XML_to_File({});
  EXPECT_EQ(data.Read("xmldump.xml"), h.XML_bytes());
  EXPECT_EQ(dialogs.Last(), "XML header dumped to: " + data.File("xmldump.xml"));
  EXPECT_EQ(dialogs.messages.back().style, kv::vbOKOnly);
  // len was taken after the rename but before any serialisation, so it is stale. The later length
  // is 5 larger: "Göteborg" has 8 characters against the default's 3.
  EXPECT_EQ(len, h.XML_len() - 5);  // the dump itself did not serialise

  // A path whose folder does not exist raises 76.
  EXPECT_EQ(Outcome([&] { h.Dump_XML_to_File(data.File("no/such/folder/x.xml")); }), "raise 76");
}

// The capture globals are cleared and Compiled is set false, so the record is built as a
// development run with no capture file and no control box.
TEST_F(HeaderTree, WithoutCaptureFileOrControlBoxTheirElementsAreEmpty) {
  for (QString* s : {&g_Capture.Capture_File_Name, &g_Capture.Phidget_Serial,
                     &g_Capture.Capture_Info, &g_Capture.Capture_Rate_Info})
    s->clear();
  g_Program.Compiled = false;
  Cls_XML_header h;
  h.rgb(true);
  h.Create_Header();
  for (const char* path :
       {"//my_filename", "//phidget_serial", "//capture_property", "//actual_sample"}) {
    pugi::xpath_node n = h.Document().select_node(path);
    ASSERT_TRUE(n) << path;
    // Each element is still written, but it holds no text node at all.
    EXPECT_FALSE(n.node().first_child()) << path << " should hold no text";
  }
  EXPECT_EQ(h.Phidget_serial(), "");
  EXPECT_EQ(hdrtest::ElementText(h.Document(), "//prog_version"), "Development");
  // The uptime counts from the start of the initialisation.
  EXPECT_EQ(h.Program_Uptime(), " 00:05,00");
}

// After a failed parse, a build gives the full default tree and a length that matches its text.
TEST_F(HeaderTree, RebuildAfterAFailedParseMayBeWrittenAndKeepsTheGivenText) {
  Cls_XML_header h;
  h.XML_string(QStringLiteral("<kavelund>cut off"));
  ASSERT_FALSE(h.Has_XML());
  h.rgb(true);
  h.Create_Header();
  EXPECT_TRUE(h.Has_XML());
  EXPECT_EQ(TreeDiff(h.Document(), Fixture()), "");
  // The regatta test still looks at the text given last, not at the tree.
  EXPECT_TRUE(h.is_Kavelund());
  EXPECT_EQ(h.XML_len(), h.XML_string().size());
}

TEST_F(HeaderTree, ReleaseSendsItsTraceLine) {
  // The sink claims a viewer is present and records every line it is sent.
  struct RecordingSink : kv::TraceSink {
    bool FindViewer() override { return true; }
    void Send(const QByteArray& line) override { lines << line; }
    QList<QByteArray> lines;
  } sink;
  kv::SetTracer(&sink);
  // The trace state is reset before and after the test, so no state set up for this test's sink
  // carries into other tests.
  mTrace::Reset_For_Tests();
  {
    Cls_XML_header h;
    h.Create_Header();
  }
  kv::SetTracer(nullptr);
  mTrace::Reset_For_Tests();
  ASSERT_FALSE(sink.lines.isEmpty());
  EXPECT_TRUE(sink.lines.back().endsWith(": Cls_XML_header_Terminate\t"))
      << sink.lines.back().toStdString();
}

TEST(ValidateXml, ReportsOnlyTextThatDoesNotParse) {
  kvtest::FakeDialogs dialogs;
  EXPECT_TRUE(Module_Validate_XML::Validate_XML_string(QStringLiteral("<a>\r\n<b/>\r\n</a>")));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(Module_Validate_XML::Validate_XML_string(QStringLiteral("<a>\r\n<b>\r\n</a>")));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.Last().startsWith("Sub Validate_XML_string failed! reason = "));
  EXPECT_TRUE(dialogs.Last().endsWith(" line = 3 srctext = </a>")) << dialogs.Last().toStdString();
}

}  // namespace
