// The replay window's header commands on a heat file: what is asked, what
// reaches the disk, and what Cancel, a closed file or a bad answer leave.
#include "results/header_commands.h"

#include "heat_file_fixture.h"
#include "support/file_bytes.h"
#include "videoheader/cls_xml_header.h"

namespace kvtest {
namespace {

class HeaderCommandsTest : public HeatFileTest {
 protected:
  // Opens a second handle on the file so the event name comes from the header on disk, not from
  // the header held in memory by `file_`.
  QString On_Disk_Event() const { return Open(path_)->XML_Header().Event_name(); }
};

TEST_F(HeaderCommandsTest, AnswersReachTheFilesHeader) {
  kvres::Header_Commands commands(*file_);
  // Each entry in `inputs` answers one input prompt in turn; the prompt's text is recorded in
  // `prompts`, which lets the test check both what was asked and what was stored.
  dialogs_.inputs = {QStringLiteral("Spring regatta")};
  commands.Ask_Event_Name(QStringLiteral("Event name?"));
  EXPECT_EQ(dialogs_.prompts.last(), QStringLiteral("Event name?"));
  EXPECT_EQ(On_Disk_Event(), QStringLiteral("Spring regatta"));

  dialogs_.inputs = {QStringLiteral("F2")};
  commands.Ask_Heat_ID();
  EXPECT_EQ(dialogs_.prompts.last(), QStringLiteral("Give Heat ID!"));
  EXPECT_EQ(Open(path_)->Heat_ID(1), QStringLiteral("F2"));

  // The spaces around the count are accepted: " 9 " is stored as 9 lanes and no message is shown.
  dialogs_.inputs = {QStringLiteral(" 9 ")};
  commands.Ask_Lane_Count();
  EXPECT_EQ(dialogs_.prompts.last(), QStringLiteral("Lane numbers"));
  EXPECT_EQ(Open(path_)->Lane_count(), 9);
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
}

TEST_F(HeaderCommandsTest, CancelABadCountOrNoFileChangeNothing) {
  kvres::Header_Commands commands(*file_);
  const QString event = On_Disk_Event();
  const int16_t lanes = Open(path_)->Lane_count();
  // An empty optional answers the prompt as Cancel does.
  dialogs_.inputs = {std::nullopt};
  commands.Ask_Event_Name(QStringLiteral("Event"));
  EXPECT_EQ(On_Disk_Event(), event);
  // Neither a word, 17, -1 nor an empty answer is stored; each one only shows a message beginning
  // "Set lanenums: ", and the lane count on disk stays what it was before the loop.
  for (const QString bad : {"six", "17", "-1", ""}) {
    dialogs_.inputs = {bad};
    commands.Ask_Lane_Count();
    EXPECT_TRUE(dialogs_.Last().startsWith(QStringLiteral("Set lanenums: "))) << bad.toStdString();
  }
  EXPECT_EQ(Open(path_)->Lane_count(), lanes);

  // With the file closed, asking for the heat ID shows "No file open!" and never reaches the
  // prompt, so `prompts` stays empty.
  file_->Close_File();
  dialogs_.messages.clear();
  dialogs_.prompts.clear();
  commands.Ask_Heat_ID();
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("No file open!"));
  EXPECT_TRUE(dialogs_.prompts.isEmpty());
}

// "Give Heat ID!" offers the heat's ID; an emptied field, answered with OK
// (a stray Enter), leaves the file untouched, as Cancel does.
TEST_F(HeaderCommandsTest, GiveHeatIdOffersTheIdAndAnEmptyAnswerChangesNothing) {
  kvres::Header_Commands commands(*file_);
  dialogs_.inputs = {QStringLiteral("Semi 2 K2W500")};
  commands.Ask_Heat_ID();
  // Reopens the file so that `again` works on a handle that has read the new ID from disk; the
  // bytes taken next are the baseline for every answer in the loop.
  file_ = Open(path_);
  kvres::Header_Commands again(*file_);
  const QByteArray before = File_Bytes(path_);
  for (const std::optional<QString> answer :
       {std::optional<QString>(""), std::optional<QString>("  "), std::optional<QString>()}) {
    SCOPED_TRACE(answer ? ("\"" + answer->toStdString() + "\"") : std::string("Cancel"));
    dialogs_.offered.clear();
    dialogs_.inputs = {answer};
    again.Ask_Heat_ID();
    // The current ID is offered as the prompt's starting text each time, including on the Cancel
    // pass.
    EXPECT_EQ(dialogs_.offered, QStringList{QStringLiteral("Semi 2 K2W500")});
    EXPECT_TRUE(File_Bytes(path_) == before) << "the header was written";
  }
  EXPECT_EQ(Open(path_)->Heat_ID(1), QStringLiteral("Semi 2 K2W500"));
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
}

TEST_F(HeaderCommandsTest, AReadOnlyFileIsRefused) {
  kvres::Header_Commands commands(*file_);
  // The file becomes read-only after `commands` was built on the open handle, so the refusal has
  // to come from a check made at write time.
  Make_Read_Only();
  const QString event = On_Disk_Event();
  dialogs_.inputs = {QStringLiteral("Changed")};
  commands.Ask_Event_Name(QStringLiteral("Give event name"));
  EXPECT_EQ(dialogs_.Last(), kvres::kFileReadOnly);
  EXPECT_EQ(On_Disk_Event(), event);
}

}  // namespace
}  // namespace kvtest
