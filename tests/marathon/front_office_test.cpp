// The front office's folder in the registration window: its drive state,
// the copy that checks the incoming file and keeps the local one, and the
// refusals that leave everything as it was.
#include <QDir>
#include <QLabel>

#include "core/settings_store.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon_window_fixture.h"

namespace kvtest {
namespace {

using kvmar::Heat_Field;

// Each test gets a form whose front office folder is a share directory inside its own temporary
// directory; the Canoe setting is written before the form is built, and the tests put the office's
// marathon.xml there with Office_File.
class FrontOffice : public MarathonWindows {
 protected:
  void SetUp() override {
    // The base fixture's set-up runs first, so its data folder, clock and dialogs are ready before
    // anything here uses them.
    MarathonWindows::SetUp();
    // The office folder lies on a file system that names no drive kind.
    QDir().mkpath(office.path() + QStringLiteral("/share"));
    Write_File(mounts.mountinfo, "1 0 0:30 / / rw - tmpfs tmpfs rw\n");
    // The sys path points into the temporary directory, and nothing here writes a tree there.
    mounts.sys = office.path() + QStringLiteral("/sys");
    // Written before the form is made at the next step, so the form is given the share folder from
    // its first show.
    Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("fo_data_folder"),
                                 Share());
    form = std::make_unique<Form_Kavelund_marathon>(Data("marathon.xml"),
                                                    Data("marathon_results.csv"), mounts);
  }
  void TearDown() override {
    // The form goes before the base tear-down, so no window outlives the fixture state it was
    // built on.
    form.reset();
    MarathonWindows::TearDown();
  }
  QString Share() const { return office.path() + QStringLiteral("/share"); }
  // The front office's registration with heat 1 named.
  void Office_File(const QString& heat_name) {
    kvmar::Marathon_File f;
    f.Create(QStringLiteral("Front office race"), clock.now);
    f.Set_Value(1, Heat_Field::Num, QStringLiteral("FO1"));
    f.Set_Value(1, Heat_Field::Name, heat_name);
    ASSERT_TRUE(f.Save(Share() + QStringLiteral("/marathon.xml"), nullptr));
  }

  QTemporaryDir office;
  // Only the mountinfo path is set here; the sys path is filled in by SetUp.
  kvres::Mount_Table_Paths mounts{office.path() + QStringLiteral("/mountinfo"), {}};
  std::unique_ptr<Form_Kavelund_marathon> form;
};

// The first copy, with no local file, goes without a question. Later copies ask first: No leaves
// the local bytes alone, and Yes loads the office file and keeps the replaced local file, edits
// included, as marathon.xml.bak.
TEST_F(FrontOffice, ACopyReplacesTheLocalFileAfterAskingAndKeepsItsBackup) {
  form->show();  // no local file yet
  EXPECT_EQ(form->Label_fodf->text(), Share());
  EXPECT_EQ(form->Label_fodf_status->text(), QStringLiteral("Ready"));
  Office_File(QStringLiteral("Women K1"));
  form->item_copy_xml->trigger();
  EXPECT_EQ(dialogs.Last(), Share() + QStringLiteral("/marathon.xml copied into this PC!"));
  EXPECT_TRUE(form->Registration().Has_File());
  EXPECT_EQ(form->Text_heat[1]->text(), QStringLiteral("FO1"));
  EXPECT_EQ(form->Text_heat_name[1]->text(), QStringLiteral("Women K1"));
  EXPECT_FALSE(form->Label_lastmodified->text().isEmpty());
  // Typing saves the local file at once, so the bytes read next already hold the edit and serve as
  // the backup's expected content.
  Type(form->Text_heat[2], QStringLiteral("L2"));  // edits are taken now
  const QByteArray local = File_Bytes(Data("marathon.xml"));
  ASSERT_TRUE(local.contains("L2"));

  Office_File(QStringLiteral("Men C1"));
  // The queued answer goes to the replace question asked by the next copy.
  dialogs.answers = {kv::vbNo};
  form->item_copy_xml->trigger();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Replace the marathon file of this PC")));
  EXPECT_EQ(File_Bytes(Data("marathon.xml")), local);
  dialogs.answers = {kv::vbYes};
  form->item_copy_xml->trigger();
  EXPECT_EQ(form->Text_heat_name[1]->text(), QStringLiteral("Men C1"));
  EXPECT_EQ(File_Bytes(Data("marathon.xml.bak")), local);
}

TEST_F(FrontOffice, AfterACopyTheSetTimeWindowTimesAgainstTheHeatAsTheNewFileHasIt) {
  Office_File(QStringLiteral("Women K1"));
  form->show();
  form->item_copy_xml->trigger();
  std::vector<kvmar::Chosen_Heat> chosen;
  // Connected after the first copy, so only the click and the later copies are counted.
  QObject::connect(form.get(), &Form_Kavelund_marathon::Heat_Chosen,
                   [&](const kvmar::Chosen_Heat& h) { chosen.push_back(h); });
  Click(form->Text_heat[1]);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen.back().name, QStringLiteral("Women K1"));

  Office_File(QStringLiteral("Men C1"));
  dialogs.answers = {kv::vbYes};
  form->item_copy_xml->trigger();
  // A copy sends the chosen heat again, read from the newly loaded file: same number 1, but the id
  // and name the office file now gives.
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen.back().number, 1);
  EXPECT_EQ(chosen.back().id, QStringLiteral("FO1"));
  EXPECT_EQ(chosen.back().name, QStringLiteral("Men C1"));

  // The heat chosen is no heat of the new file: none is timed against.
  kvmar::Marathon_File empty;
  // A new file whose heats hold no values: heat 1 is still chosen, but the signal carries an empty
  // id.
  empty.Create(QStringLiteral("Front office race"), clock.now);
  ASSERT_TRUE(empty.Save(Share() + QStringLiteral("/marathon.xml"), nullptr));
  dialogs.answers = {kv::vbYes};
  form->item_copy_xml->trigger();
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_TRUE(chosen.back().id.isEmpty());
}

TEST_F(FrontOffice, AFileDeclaredUtf8KeepsItsLettersThroughTheCopyAndEverySave) {
  form->show();
  // The file is built by hand with CRLF line ends, a non-ASCII event name and sixty empty heats,
  // so the copy must load it as UTF-8.
  const QByteArray office_bytes =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kavelund_marathon_file>"
      "<event_name>Ma\xC3\xB0ur \xC4\x8C"
      "esk\xC3\xBD</event_name>" +
      [] {
        QByteArray heats;
        for (int n = 1; n <= 60; ++n)
          heats += "<heat id=\"" + QByteArray::number(n) +
                   "\"><heat_num/><heat_name/><heat_highcompetitor/><heat_start/></heat>";
        return heats;
      }() +
      "</Kavelund_marathon_file>\r\n";
  QByteArray named = office_bytes;
  // Only heat 1's empty number and name are filled, with non-ASCII letters as UTF-8 bytes.
  named.replace("<heat id=\"1\"><heat_num/><heat_name/>",
                "<heat id=\"1\"><heat_num>\xC5\xBD"
                "1</heat_num><heat_name>\xC5\xA0tafeta "
                "\xC4\x8Cr\xC3\xA9</heat_name>");
  Write_File(Share() + QStringLiteral("/marathon.xml"), named);
  form->item_copy_xml->trigger();
  // On failure the last dialog text is printed, to show why the copy was refused.
  ASSERT_TRUE(form->Registration().Has_File()) << dialogs.Last().toStdString();
  const QString name = QStringLiteral("\u0160tafeta \u010Cr\u00E9");
  EXPECT_EQ(form->Text_heat_name[1]->text(), name);
  EXPECT_EQ(form->Text_racename->text(), QStringLiteral("Ma\u00F0ur \u010Cesk\u00FD"));
  // Typing into heat 2 saves the local file, so the checks that follow read a file the program
  // wrote itself.
  Type(form->Text_heat_name[2], QStringLiteral("Men K1"));
  const QByteArray saved = File_Bytes(Data("marathon.xml"));
  EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_TRUE(saved.contains("<heat_name>\xC5\xA0tafeta \xC4\x8Cr\xC3\xA9</heat_name>"));
  kvmar::Marathon_File again;
  QString why;
  ASSERT_TRUE(again.Load(Data("marathon.xml"), &why)) << why.toStdString();
  EXPECT_EQ(again.Value(1, Heat_Field::Name), name);
  EXPECT_EQ(again.Value(1, Heat_Field::Num), QStringLiteral("\u017D1"));
  EXPECT_EQ(again.Value(2, Heat_Field::Name), QStringLiteral("Men K1"));
  // The letters the file brought stay editable; a typed one outside the
  // page is refused.
  form->Text_heat_name[1]->end(false);
  form->Text_heat_name[1]->insert(QStringLiteral(" \u010C"));
  EXPECT_EQ(form->Text_heat_name[1]->text(), name + QStringLiteral(" \u010C"));
  form->Text_heat[1]->end(false);
  form->Text_heat[1]->insert(QStringLiteral("\u0106"));
  EXPECT_EQ(form->Text_heat[1]->text(), QStringLiteral("\u017D1"));
  // Lets queued events run before TearDown destroys the form.
  QCoreApplication::processEvents();
}

// A file cut to 700 bytes of a good one and a file of another root are each refused, with the
// local file and the shown name left alone; a missing file is reported together with the folder's
// status.
TEST_F(FrontOffice, ABadIncomingFileIsRefusedAndTheLocalFileUnchanged) {
  Office_File(QStringLiteral("Women K1"));
  form->show();
  form->item_copy_xml->trigger();
  const QByteArray local = File_Bytes(Data("marathon.xml"));
  // Cleared so that Last() can only return a message from this loop.
  dialogs.messages.clear();
  const struct {
    const char* what;
    QByteArray bytes;
  } bad[] = {{"cut off", local.left(700)}, {"other file", "<race><results/></race>"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    Write_File(Share() + QStringLiteral("/marathon.xml"), b.bytes);
    form->item_copy_xml->trigger();
    EXPECT_TRUE(
        dialogs.Last().contains(QStringLiteral("The marathon file of this PC is unchanged")));
    EXPECT_EQ(File_Bytes(Data("marathon.xml")), local);
    EXPECT_EQ(form->Text_heat_name[1]->text(), QStringLiteral("Women K1"));
  }
  QFile::remove(Share() + QStringLiteral("/marathon.xml"));
  form->item_copy_xml->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Marathon.xml not found in folder: Ready"));
}

// Once the folder is gone, the status click shows Not ready and the copy stops before any local
// file exists.
TEST_F(FrontOffice, AFolderThatIsNotReadyStopsTheCopyBeforeAnyFile) {
  Office_File(QStringLiteral("Women K1"));
  dialogs.files = {};
  form->show();
  // The operator chooses a folder that has gone away.
  dialogs.inputs.clear();
  QDir(Share()).removeRecursively();
  // The status click checks the folder again rather than keeping the Ready shown earlier.
  form->Label_fodf_status_Click();
  EXPECT_EQ(form->Label_fodf_status->text(), QStringLiteral("Not ready!"));
  form->item_copy_xml->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Folder not ready"));
  EXPECT_FALSE(QFile::exists(Data("marathon.xml")));

  // A cancelled folder choice changes nothing; a chosen one is kept.
  dialogs.files = {QString()};
  form->Label_fodf_Click();
  EXPECT_EQ(
      Non_dependant::Read_Setting(QStringLiteral("Canoe"), QStringLiteral("fo_data_folder"), {}),
      Share());
  // The temporary directory still exists, so choosing it sets the label, a Ready status and the
  // saved setting together.
  dialogs.files = {office.path()};
  form->Label_fodf_Click();
  EXPECT_EQ(form->Label_fodf->text(), office.path());
  EXPECT_EQ(form->Label_fodf_status->text(), QStringLiteral("Ready"));
  EXPECT_EQ(
      Non_dependant::Read_Setting(QStringLiteral("Canoe"), QStringLiteral("fo_data_folder"), {}),
      office.path());
}

}  // namespace
}  // namespace kvtest
