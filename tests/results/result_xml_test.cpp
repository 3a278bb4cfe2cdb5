// The result XML document: its skeleton byte for byte, entries by heat ID and
// competitor number (quotes included), saving and loading.
#include "results/result_xml.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/vb.h"
#include "support/fakes.h"
#include "support/file_bytes.h"

namespace {

// Each test gets a new document and a temporary directory. The fixed clock gives the skeleton's
// timestamp elements a known value.
class ResultXmlTest : public ::testing::Test {
 protected:
  // Names a file in the temporary directory, which is deleted with the fixture, so tests never
  // share files.
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // A marathon heat with competitor 101 entered, saved to `name`.
  QString Saved_Marathon(const char* name) {
    const QString path = Path(name);
    // Any node written into a document that has not been initialized throws vb::Error, so
    // initialization comes first. Serialize also needs the filename before it can save.
    doc_.Initialize_DOM();
    doc_.XML_Filename(path);
    doc_.Create_Heat_node("M1", "Marathon", "10:00:00");
    // The competitor is created under the result node with the same heat ID. An ID with no such
    // node makes Create_Competitor_Node throw.
    doc_.Create_Result_Node("M1");
    // Arguments run: heat ID, number, elapsed time, two optional fields, video file, frame. Empty
    // optional values leave their elements out.
    doc_.Create_Competitor_Node("M1", "101", "1:10:00,00", "", "", "m1.qd3", "900");
    EXPECT_TRUE(doc_.Serialize());
    return path;
  }

  kvtest::FakeClock clock_;  // now: 2020-08-18 15:38:49
  kvtest::FakeDialogs dialogs_;
  QTemporaryDir dir_;
  Class_Kavelund_result_XML doc_;
};

}  // namespace

TEST_F(ResultXmlTest, SkeletonIsWrittenByteForByte) {
  // Initialization alone builds the whole skeleton: four timestamps, placeholder blanks, empty
  // heats and results, all with CRLF line ends.
  doc_.Initialize_DOM();
  doc_.XML_Filename(Path("race.xml"));
  ASSERT_TRUE(doc_.Serialize()) << doc_.Last_Error().toStdString();
  // Must match the FakeClock's time above, since every timestamp element takes the current time.
  const QByteArray now = "2020-08-18 15:38:49";
  const QByteArray expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<race><raceinfo>\r\n"
      "<initiated_at>" +
      now +
      "</initiated_at>\r\n"
      "<videofile_initiated_at>" +
      now +
      "</videofile_initiated_at>\r\n"
      "<heat_started_at>" +
      now +
      "</heat_started_at>\r\n"
      "<last_capture_at>" +
      now +
      "</last_capture_at>\r\n"
      "\r\n"
      "<lastfile>false</lastfile><event> </event>\r\n"
      "<racetype> </racetype><capturehost> </capturehost><backofficehost> </backofficehost>\r\n"
      "</raceinfo><heats/>\r\n"
      "<results/></race>\r\n";
  EXPECT_EQ(kvtest::File_Bytes(Path("race.xml")), expected);
  // The in-memory text equals the saved bytes, so XML() shows exactly what Serialize writes.
  EXPECT_EQ(doc_.XML().toUtf8(), expected);
}

TEST_F(ResultXmlTest, EntriesAreFoundByTheirExactIdWhateverItHolds) {
  doc_.Initialize_DOM();
  // The IDs hold quotes, apostrophes and markup characters. Each one must be escaped when written
  // and still match exactly when searched.
  const QString ids[] = {"12", "O'Brien", "say \"hi\"", "K1 <200m> & more"};
  // Count_Competitor_Nodes counts across every heat, so the expected total grows by two for each
  // ID.
  int32_t count = 0;
  for (const QString& id : ids) {
    SCOPED_TRACE(id.toStdString());
    doc_.Create_Heat_node(id, "Final " + id, "10:15:30");
    doc_.Create_Result_Node(id);
    doc_.Create_Competitor_Node(id, "7", "1:02,34", "", "1", "heat.qd3", "120");
    doc_.Create_Competitor_Node(id, "it's 8", "1:03,00", "+0,66", "2", "heat.qd3", "125");
    count += 2;
    EXPECT_EQ(doc_.Count_Competitor_Nodes(), count);
    QString file;
    int32_t frame = -1;
    // Reads the competitor whose number holds an apostrophe. This checks that lookup matches the
    // stored text literally.
    doc_.Read_Competitor_node(id, "it's 8", file, frame);
    EXPECT_EQ(file, "heat.qd3");
    EXPECT_EQ(frame, 125);
  }
  // A query-shaped text is a value like any other: it matches nothing.
  QString file = "x";
  // The outputs start as "x" and -1, so a miss shows it resets them to an empty file and frame 0
  // rather than leaving them as they were.
  int32_t frame = -1;
  doc_.Read_Competitor_node("1' or '1'='1", "7", file, frame);
  EXPECT_EQ(file, "");
  EXPECT_EQ(frame, 0);
  doc_.Read_Competitor_node("12", "7' or '1'='1", file, frame);
  EXPECT_EQ(file, "");
  doc_.Create_Heat_node("12' or '1'='1", "new", "");
  // The ID is stored verbatim inside a double-quoted attribute, so its single quotes stay
  // unescaped.
  EXPECT_TRUE(doc_.XML().contains("id=\"12' or '1'='1\""));
  // A competitor for a heat ID with no result node is refused with vb::Error rather than added
  // somewhere.
  EXPECT_THROW(doc_.Create_Competitor_Node("no such heat", "1", "", "", "", "", ""), vb::Error);
}

TEST_F(ResultXmlTest, HeatsAreUniqueAndCompetitorsKeepOnlyGivenChildren) {
  doc_.Initialize_DOM();
  doc_.Create_Heat_node("3", "first name", "09:00:00");
  // A second heat with an existing ID is ignored: the first name and start time remain.
  doc_.Create_Heat_node("3", "second name", "09:30:00");
  doc_.Create_Result_Node("3");
  doc_.Create_Result_Node("3");
  // The elapsed time element is always written, even when empty, as competitor 2 shows. The other
  // empty fields produce no element.
  doc_.Create_Competitor_Node("3", "1", "1:00,00", "", "", "", "");
  doc_.Create_Competitor_Node("3", "2", "", "", "", "", "");
  const QString xml = doc_.XML();
  EXPECT_TRUE(
      xml.contains("<heats><heat id=\"3\" name=\"first name\" start_time=\"09:00:00\"/>\r\n"
                   "</heats>"));
  EXPECT_TRUE(
      xml.contains("<results><result id=\"3\">\r\n"
                   "<competitor nbr=\"1\"><elapsed_time>1:00,00</elapsed_time></competitor>"
                   "\r\n<competitor nbr=\"2\"><elapsed_time/></competitor>"
                   "</result></results>"));
}

TEST_F(ResultXmlTest, OverrideAndDeleteSaveAllOrNothing) {
  const QString path = Saved_Marathon("marathon.xml");
  // Saves with 102 entered, so the bytes taken next are what the .bak copy must equal.
  doc_.Create_Competitor_Node("M1", "102", "1:11:00,00", "", "", "m1.qd3", "950");
  ASSERT_TRUE(doc_.Serialize());
  const QByteArray saved = kvtest::File_Bytes(path);

  // Override saves at once, with no Serialize call, and keeps the previous file beside it as path
  // + ".bak".
  ASSERT_TRUE(doc_.Override_Competitor_Node("M1", "102", "1:10:30,00", "", "", "m2.qd3", "40000"));
  EXPECT_TRUE(kvtest::File_Bytes(path).contains(
      "<elapsed_time>1:10:30,00</elapsed_time><video_file>m2.qd3"));
  EXPECT_EQ(kvtest::File_Bytes(path + ".bak"), saved) << "the previous file is kept";
  QString file;
  int32_t frame = 0;
  doc_.Read_Competitor_node("M1", "102", file, frame);
  EXPECT_EQ(frame, 40000);

  const QByteArray before = kvtest::File_Bytes(path);
  // An unknown competitor fails with a message and no write: the file stays byte for byte.
  EXPECT_FALSE(doc_.Override_Competitor_Node("M1", "999", "0", "", "", "x", "1"));
  EXPECT_EQ(doc_.Last_Error(), "No such competitor with its video reference");
  EXPECT_EQ(kvtest::File_Bytes(path), before);

  // Delete also saves immediately, so the file on disk loses competitor 101 too.
  ASSERT_TRUE(doc_.Delete_Competitor_Node("M1", "101"));
  EXPECT_EQ(doc_.Count_Competitor_Nodes(), 1);
  EXPECT_FALSE(kvtest::File_Bytes(path).contains("nbr=\"101\""));

  // A save that cannot happen leaves document and file as they were.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
  const QByteArray kept = kvtest::File_Bytes(path);
  // With the file read-only, the save fails. Override returns false and reports the path as
  // read-only.
  EXPECT_FALSE(doc_.Override_Competitor_Node("M1", "102", "2:00:00,00", "", "", "m3.qd3", "1"));
  EXPECT_TRUE(doc_.Last_Error().endsWith(" is read-only")) << doc_.Last_Error().toStdString();
  EXPECT_EQ(kvtest::File_Bytes(path), kept);
  // The in-memory change is rolled back with the failed save: 102 still points to m2.qd3.
  doc_.Read_Competitor_node("M1", "102", file, frame);
  EXPECT_EQ(file, "m2.qd3");
}

TEST_F(ResultXmlTest, LoadedFileLosesItsLineBreaksAndNewEntriesBringTheirs) {
  const QString path = Saved_Marathon("loaded.xml");

  Class_Kavelund_result_XML again;
  ASSERT_TRUE(again.Load_Existing_XML(path)) << again.Last_Error().toStdString();
  // The save target is named again after loading, before Serialize.
  again.XML_Filename(path);
  EXPECT_EQ(again.Count_Competitor_Nodes(), 1);
  again.Create_Competitor_Node("M1", "102", "1:11:00,00", "", "", "m1.qd3", "950");
  ASSERT_TRUE(again.Serialize());
  const QByteArray text = kvtest::File_Bytes(path);
  EXPECT_TRUE(text.contains("<race><raceinfo><initiated_at>"));
  // Loaded elements lose the CRLF breaks between them. Newly created competitors get theirs, as
  // the next check shows.
  EXPECT_TRUE(text.contains("<result id=\"M1\"><competitor nbr=\"101\">"));
  EXPECT_TRUE(text.contains("</competitor>\r\n<competitor nbr=\"102\">"));
}

TEST_F(ResultXmlTest, FileThatDoesNotLoadIsReportedAndNeverWrittenOver) {
  // One file cannot be parsed. The other parses but has a different root element than race.
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"not well-formed", "<race><raceinfo></race>"},
      {"another document", "<?xml version=\"1.0\"?><inventory />"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path("broken.xml");
    kvtest::Write_File(path, c.bytes);
    Class_Kavelund_result_XML doc;
    EXPECT_FALSE(doc.Load_Existing_XML(path));
    EXPECT_TRUE(doc.Last_Error().contains("could not be loaded"));
    // After a failed load the document has no nodes, so writes throw.
    EXPECT_THROW(doc.Create_Result_Node("1"), vb::Error);
    doc.Initialize_DOM();
    doc.XML_Filename(path);
    // Even after re-initializing, saving over a file that exists but failed to load is refused. No
    // backup is made either.
    EXPECT_FALSE(doc.Serialize());
    EXPECT_EQ(kvtest::File_Bytes(path), c.bytes);
    EXPECT_FALSE(QFile::exists(path + ".bak"));
  }
  Class_Kavelund_result_XML missing;
  EXPECT_FALSE(missing.Load_Existing_XML(Path("none.xml")));
  missing.Initialize_DOM();
  missing.XML_Filename(Path("none.xml"));
  // Only an existing unreadable file is protected. A path with no file is created.
  EXPECT_TRUE(missing.Serialize()) << "a missing file is simply created";
}

TEST_F(ResultXmlTest, WritesNeedTheirElementsAndReadsTheirNumbers) {
  // An uninitialized document has no raceinfo element, so setting the event name throws.
  EXPECT_THROW(doc_.EventName("Regatta"), vb::Error) << "an empty document has no raceinfo";
  doc_.XML_Filename(Path("empty.xml"));
  EXPECT_FALSE(doc_.Serialize()) << "an empty document is never written";
  EXPECT_FALSE(QFile::exists(Path("empty.xml")));

  doc_.Initialize_DOM();
  doc_.Create_Heat_node("1", "", "");
  doc_.Create_Result_Node("1");
  // No video file or frame is given, so this competitor gets no video reference elements.
  doc_.Create_Competitor_Node("1", "5", "1:00,00", "", "1", "", "");
  // A non-numeric frame is accepted when written. The failure only appears on reading.
  doc_.Create_Competitor_Node("1", "6", "1:01,00", "", "2", "f.qd3", "abc");
  QString file;
  int32_t frame = 0;
  try {
    doc_.Read_Competitor_node("1", "5", file, frame);
    ADD_FAILURE() << "a competitor without its video reference";
  } catch (const vb::Error& e) {
    // A missing video reference is reported as vb::kNoObject, not as an empty result.
    EXPECT_EQ(e.number, vb::kNoObject);
  }
  try {
    doc_.Read_Competitor_node("1", "6", file, frame);
    ADD_FAILURE() << "a frame that is not a number";
  } catch (const vb::Error& e) {
    // The frame text "abc" cannot convert to int32_t, giving vb::kTypeMismatch.
    EXPECT_EQ(e.number, vb::kTypeMismatch);
  }
}

// Found by the marathon_results fuzz target: the blank of "event" and the
// line ends inside values were lost on loading, so a file taken over after a
// restart saved other values than it held.
TEST_F(ResultXmlTest, ASavedFileLoadsAgainWithEveryValueAsItWas) {
  const QString path = Saved_Marathon("values.xml");
  // Values hold a lone CR and a CRLF. Both must survive saving and loading unchanged.
  doc_.Create_Competitor_Node("M1", "102", "a\rb\r\nc", "", "", "m\r\n2.qd3", "7");
  ASSERT_TRUE(doc_.Serialize());
  Class_Kavelund_result_XML again;
  ASSERT_TRUE(again.Load_Existing_XML(path)) << again.Last_Error().toStdString();
  const QString text = again.XML();
  // The single-blank placeholder values must not be trimmed to empty on load.
  EXPECT_TRUE(text.contains(QStringLiteral("<event> </event><racetype> </racetype>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<elapsed_time>a\rb\r\nc</elapsed_time>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<video_file>m\r\n2.qd3</video_file>")));
}

// A result file declared in another encoding is saved in UTF-8: the
// declaration then says so, and its letters stay.
TEST_F(ResultXmlTest, AFileDeclaredLatin1IsSavedAsUtf8UnderAUtf8Declaration) {
  const QString path = Path("latin1.xml");
  // The event name holds one byte that is valid under the declared ISO-8859-1 but not as UTF-8 on
  // its own.
  kvtest::Write_File(
      path,
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><race><raceinfo><lastfile>"
      "false</lastfile><event>Vik \xe5s</event></raceinfo><heats/><results/></race>");
  Class_Kavelund_result_XML doc;
  ASSERT_TRUE(doc.Load_Existing_XML(path)) << doc.Last_Error().toStdString();
  doc.XML_Filename(path);
  ASSERT_TRUE(doc.Serialize());
  const QByteArray saved = kvtest::File_Bytes(path);
  // The declaration is rewritten to match the UTF-8 output, so the file reloads correctly.
  EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  // The single Latin-1 byte becomes its two-byte UTF-8 form.
  EXPECT_TRUE(saved.contains("<event>Vik \xc3\xa5s</event>"));
  Class_Kavelund_result_XML again;
  ASSERT_TRUE(again.Load_Existing_XML(path));
  EXPECT_TRUE(again.XML().contains(QStringLiteral("<event>Vik \u00e5s</event>")));
}
