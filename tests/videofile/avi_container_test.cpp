// The AVI container layer: where the chunk walk notes chunks and where it
// stops, the program's own chunks (channel names, XML header), the idx1 and
// OpenDML indexes, frames found through them, and the AVI header record.
#include "core/globals.h"
#include "core/vb.h"
#include "older_files.h"
#include "riff_files.h"
#include "support/qd3_read_fixture.h"
#include "videofile/cls_avi_info.h"
#include "videofile/dv_timecode.h"

using namespace olderfiles;
using riff::Chunk;

class AviContainerTest : public qd3read::ReadTest {
 protected:
  // An object holding the file open the way the AVI members expect it.
  void Open(cls_VideoFile_handler& v, const QString& name, const QByteArray& bytes) {
    Write(Path(name), bytes);
    v.File_name(Path(name));
    v.Open_File_Clean();
    ASSERT_TRUE(v.File_open());
  }
  // Only the texts of the message boxes the fixture's dialogs recorded, so a test can compare them
  // as one list.
  QStringList Messages() const {
    QStringList texts;
    for (const auto& m : dialogs_.messages) texts << m.text;
    return texts;
  }
  // The frame data Get_Frame gives, as long as it says.
  static QByteArray Frame(cls_VideoFile_handler& v, int32_t n) {
    // A null data pointer after Get_Frame gives an empty array, so a frame the object cannot
    // produce compares unequal to any real frame.
    int32_t length = 0;
    const uint8_t* data = nullptr;
    v.Get_Frame(n, length, data);
    return data ? QByteArray(reinterpret_cast<const char*>(data), length) : QByteArray();
  }
  static QByteArray Names(std::initializer_list<const char*> names) {
    QByteArray b;
    // Each name is padded with spaces to 40 bytes, so two names make an 80-byte table and one name
    // makes 40. A name longer than 40 is left whole.
    for (const char* n : names) b += QByteArray(n).leftJustified(40, ' ');
    return b;
  }
};

TEST_F(AviContainerTest, WalkNotesTheLastOfEachChunkAndStopsAtADamagedOne) {
  struct Case {
    const char* what;
    QByteArray body;
    std::optional<int32_t> riff_size;
    kv::avi::ChunkPositions want;
  };
  // Offsets: JUNQ at 12 (5 bytes and a pad byte), OVA3 at 26, OVA1 at 114
  // (3 bytes and a pad), OVA3 again at 126, OVHD at 174, idx1 at 192.
  const QByteArray front = Chunk("JUNQ", "abcde") + Chunk("OVA3", Names({"speed", "heart"})) +
                           Chunk("OVA1", "xyz") + Chunk("OVA3", Names({"power"})) +
                           Chunk("OVHD", QByteArray(10, 'h')) + Chunk("idx1", QByteArray(16, 'i'));
  // Each position expected here is the chunk's offset plus one (OVA1 at 114 gives 115, idx1 at 192
  // gives 193). JUNK is expected at 21, one past where the JUNQ chunk's data begin (12 + 8).
  kv::avi::ChunkPositions all;
  all.JUNK = 21;
  // OVA is indexed by the digit after "OVA", less one. The second OVA3 at 126 replaces the first
  // at 26, which is why 127 stands at index 2.
  all.OVA = {115, 0, 127, 0, 0};
  all.OVHD = 175;
  all.idx1 = 193;
  kv::avi::ChunkPositions negative = all;
  // The negative-size OVA5 sits at 216, right after idx1 (192 + 8 + 16), so it is noted as 217 and
  // the OVA4 behind it never is.
  negative.OVA[4] = 217;
  kv::avi::ChunkPositions too_long = all;
  too_long.OVA[1] = 217;
  // The RIFF size 4 + front.size() covers "AVI " and the front chunks only, so OVA5 lies outside
  // the list and stays 0.
  const Case cases[] = {
      {"whole file",
       front + Chunk("OVA5", "five"),
       {},
       [&] {
         auto p = all;
         p.OVA[4] = 217;
         return p;
       }()},
      {"negative size: noted, then the walk ends",
       front + Chunk("OVA5", "", -1) + Chunk("OVA4", "four"),
       {},
       negative},
      {"size past the file's end: noted, then the walk ends",
       front + Chunk("OVA2", "two", 5000) + Chunk("OVA4", "four"),
       {},
       too_long},
      {"header cut short: not noted", front + QByteArray("OVA5\x01"), {}, all},
      {"chunks past the RIFF size are not walked", front + Chunk("OVA5", "five"),
       static_cast<int32_t>(4 + front.size()), all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cls_VideoFile_handler v;
    Open(v, "walk.avi", riff::Riff("AVI ", c.body, c.riff_size));
    v.Parse_Chunks();
    const kv::avi::ChunkPositions& p = v.Chunk_Positions();
    EXPECT_EQ(p.JUNK, c.want.JUNK);
    EXPECT_EQ(v.JUNK_pos(), c.want.JUNK);
    EXPECT_EQ(p.OVA, c.want.OVA);
    EXPECT_EQ(p.OVHD, c.want.OVHD);
    EXPECT_EQ(p.idx1, c.want.idx1);
    EXPECT_EQ(p.QDXM, 0);
    // The later channel table is the one in use.
    EXPECT_EQ(v.Data_Channel_Name(1), "power");
    EXPECT_EQ(v.Data_Channel_Name(2), "");
    EXPECT_TRUE(v.Has_DV_Header());
  }
}

TEST_F(AviContainerTest, ChannelNamesAreFortyCharactersWithinTheirChunk) {
  cls_VideoFile_handler closed;
  // An object that never opened a file reports every channel name as empty.
  EXPECT_EQ(closed.Data_Channel_Name(1), "");

  const QByteArray body = Chunk("OVA3", Names({"", "cadence"})) + Chunk("JUNK", "tail");
  cls_VideoFile_handler v;
  Open(v, "names.avi", riff::Riff("AVI ", body));
  v.Parse_Chunks();
  EXPECT_EQ(v.Data_Channel_Name(1), "");
  EXPECT_EQ(v.Data_Channel_Name(2), "cadence");
  const QByteArray before = Read(Path("names.avi"));
  // The OVA3 data begin at 20, so channel 1 fills bytes 20 to 59. The 45-character name is cut to
  // 40 there. Channels 3 and 0 lie outside the two-entry, one-based table and change nothing,
  // which is what the check from byte 60 on shows.
  v.Write_channel_name(1, QString(45, u'n'));
  v.Write_channel_name(3, QStringLiteral("outside the table"));
  v.Write_channel_name(0, QStringLiteral("outside the table"));
  const QByteArray after = Read(Path("names.avi"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.mid(20, 40), QByteArray(40, 'n'));
  EXPECT_EQ(after.mid(60), before.mid(60));
  EXPECT_EQ(v.Data_Channel_Name(1), QString(40, u'n'));
}

TEST_F(AviContainerTest, XmlChunkIsFoundReadAndRewrittenInPlace) {
  const QString path = Path("xml.avi");
  // The recording program's layout: the document in a 30000-byte field of
  // spaces under a size field of twice that; a chunk behind it, which a
  // rewrite must leave alone.
  const QByteArray appended =
      riff::Riff("AVI ", Chunk("JUNK", QByteArray(20, 'j')) +
                             Chunk("QDXM", Qdx_Document(1, 7).leftJustified(30000, ' '), 60000) +
                             Chunk("JUNK", QByteArray(100, 'j')));
  Write(path, appended);

  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_File_Clean();
  // Before Parse_Chunks the QDXM position is unknown, so no XML header is reported even though the
  // chunk is in the file.
  EXPECT_FALSE(v.Has_XML_header());
  v.Parse_Chunks();
  // JUNK at 12 takes 8 + 20 bytes, which puts QDXM at 40, noted as 41. Its document starts at 48.
  EXPECT_EQ(v.Chunk_Positions().QDXM, 41);
  EXPECT_TRUE(v.Has_XML_header());
  EXPECT_FALSE(v.Has_DV_Header());
  EXPECT_EQ(v.XML_Header().G_Frames_no(), 7);

  v.XML_Header().comment(1, QStringLiteral("photo finish"));
  v.Write_XML_Header();
  const QByteArray rewritten = Read(path);
  ASSERT_EQ(rewritten.size(), appended.size());
  // The first 48 bytes hold the RIFF, JUNK and QDXM headers. The bytes after the 30000-byte field
  // belong to the trailing JUNK chunk. Both must be unchanged, so only the field itself was
  // rewritten, whatever its size field of 60000 claims.
  EXPECT_EQ(rewritten.left(48), appended.left(48));
  EXPECT_EQ(rewritten.mid(48 + 30000), appended.mid(48 + 30000)) << "what follows the chunk";

  // A document that does not fit its field is refused whole.
  const QString reports = Last_Report();
  // 31000 characters exceed the 30000-byte field, so the file must stay byte for byte as before
  // and a new report must say so.
  v.XML_Header().comment(1, QString(31000, u'c'));
  v.Write_XML_Header();
  EXPECT_EQ(Read(path), rewritten);
  EXPECT_NE(Last_Report(), reports);
  EXPECT_TRUE(Last_Report().contains("does not fit")) << qPrintable(Last_Report());

  cls_VideoFile_handler again;
  again.File_name(path);
  again.Open_File_Clean();
  again.Parse_Chunks();
  EXPECT_EQ(again.XML_Header().comment(1), "photo finish");
  again.Close_File();
  // Close_File forgets the chunk positions, so the header is no longer reported.
  EXPECT_FALSE(again.Has_XML_header());
}

TEST_F(AviContainerTest, IndexOfAtMost150000EntriesIsRead) {
  // 150000 entries is the most that is accepted. One more makes Get_AVI_indexes fail with no
  // message at all and leaves no index loaded.
  for (const int32_t entries : {150000, 150001}) {
    SCOPED_TRACE(entries);
    QByteArray index;
    index.reserve(entries * 16);
    for (int32_t k = 0; k < entries; ++k) index += riff::Index_Entry("00dc", k, 4, 144000);
    cls_VideoFile_handler v;
    Open(v, "big.avi", riff::Riff("AVI ", Chunk("idx1", index)));
    v.Parse_Chunks();
    dialogs_.messages.clear();
    EXPECT_EQ(v.Get_AVI_indexes(Path("big.avi")), entries == 150000);
    EXPECT_EQ(v.Frame_Index_Count(), entries == 150000 ? 150000 : 0);
    EXPECT_TRUE(dialogs_.messages.empty()) << qPrintable(dialogs_.Last());
    // Frame numbers are one-based, so frame 150000 is entry 149999, whose second field was written
    // as its own k.
    if (entries == 150000) EXPECT_EQ(v.Index_flag(150000), 149999);
  }
}

TEST_F(AviContainerTest, IndexWithoutFramesOrPastTheFileIsNotRead) {
  struct Case {
    const char* what;
    QByteArray idx1;
    QString message;
  } cases[] = {
      {"audio only",
       Chunk("idx1", riff::Index_Entry("01wb", 0, 4, 10) + riff::Index_Entry("01wb", 0, 22, 10)),
       "File: " + Path("i.avi") + g_Program.Product_Name + "  found no AVI index! "},
      {"more entries than the file holds",
       Chunk("idx1", riff::Index_Entry("00dc", 0, 4, 10), 10 * 16),
       "File: " + Path("i.avi") +
           ": its AVI index of 10 entries runs past the end of the file; "
           "the index was not read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cls_VideoFile_handler v;
    Open(v, "i.avi", riff::Riff("AVI ", c.idx1));
    v.Parse_Chunks();
    dialogs_.messages.clear();
    EXPECT_FALSE(v.Get_AVI_indexes(Path("i.avi")));
    EXPECT_EQ(v.Frame_Index_Count(), 0);
    EXPECT_EQ(Messages(), QStringList{c.message});
  }
  cls_VideoFile_handler empty;
  // The file is named but never opened, and it has no bytes, so the empty-file message comes
  // before any chunk work.
  Write(Path("e.avi"), {});
  empty.File_name(Path("e.avi"));
  dialogs_.messages.clear();
  EXPECT_FALSE(empty.Get_AVI_indexes(Path("e.avi")));
  EXPECT_EQ(Messages(), QStringList{"GET_AVI_Indexes, empty file!"});
}

TEST_F(AviContainerTest, FramesAndTextsAreReadWhereTheIndexPoints) {
  const QByteArray f1 = Marked_Frame(1, 1);
  const QByteArray f2 = Marked_Frame(2, 1);
  for (const bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "offsets from the file's start" : "offsets from the movie list");
    const riff::DvAvi avi = riff::Dv_Avi({f1, f2}, {"first text", "later text"}, absolute);
    cls_VideoFile_handler v;
    Open(v, "dv.avi", avi.bytes);
    // The movie list's place comes from the AVI information.
    ASSERT_TRUE(v.AVI_Info().ReadFile(Path("dv.avi")));
    EXPECT_EQ(v.AVI_Info().MovieOffset(), avi.movi);
    v.Parse_Chunks();
    ASSERT_TRUE(v.Get_AVI_indexes(Path("dv.avi")));
    EXPECT_EQ(v.Frame_Index_Count(), 2);
    EXPECT_TRUE(v.Has_Text_Stream());
    EXPECT_TRUE(v.is_DV());

    // The index gives the frame count that requests are held to.
    EXPECT_EQ(v.num_Frames(), 2);
    EXPECT_EQ(Frame(v, 2), f2);
    EXPECT_EQ(v.Frame_in_store(), 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(v.text_adress()), v.Text_Length()),
              "later text");
    EXPECT_EQ(Frame(v, 1), f1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(v.text_adress()), v.Text_Length()),
              "first text");
    // A request past the two indexed frames is held to the last one, so frame 7 gives frame 2's
    // data and leaves 2 in store.
    EXPECT_EQ(Frame(v, 7), f2);
    EXPECT_EQ(v.Frame_in_store(), 2);
    v.Close_File();
    EXPECT_FALSE(v.Has_Text_Stream()) << "an index outlived its file";
  }
}

TEST_F(AviContainerTest, StandardIndexWithoutSuperIndexIsFoundAcrossBlockBorders) {
  // "ix00" straddles the border of the first two search blocks; its entry
  // counts from base 0 to the chunk's data.
  const int32_t chunk = 20100;
  // The "ix00" tag occupies bytes 19998 to 20001. Its one entry gives offset 20108 (chunk + 8, the
  // start of the 00dc data) and length 6.
  QByteArray bytes = QByteArray(19998, 'x') + riff::Standard_Index(0, {{chunk + 8, 6}});
  bytes = bytes.leftJustified(chunk, 'y') + Chunk("00dc", "abcdef");
  cls_VideoFile_handler v;
  Open(v, "odml.avi", bytes);
  EXPECT_TRUE(v.Read_OpenDML_Index());
  EXPECT_EQ(v.num_Frames(), 1);
  EXPECT_EQ(Frame(v, 1), "abcdef");

  cls_VideoFile_handler none;
  // A bare "ix00" tag at the very end, with no index data after it, is not taken as an index.
  Open(none, "plain.avi", QByteArray(120000, 'x') + "ix00");
  EXPECT_FALSE(none.Read_OpenDML_Index());
  EXPECT_EQ(none.num_Frames(), 0);
}

TEST_F(AviContainerTest, OpenDmlIndexLeadsToTheFramesOfEveryRiffList) {
  // The second RIFF list lies past 1 GB, as its writer puts it; the
  // filler's data are never written, so the file takes no room.
  const riff::OdmlAvi avi = riff::Odml_Avi(int64_t(1100) << 20);
  for (const bool with_idx1 : {true, false}) {
    SCOPED_TRACE(with_idx1 ? "with idx1" : "idx1 removed");
    QByteArray head = avi.head;
    // Renaming idx1 to JUNK hides the old index. All five frames must then come from the OpenDML
    // indexes alone, while with idx1 present it still lists only 2 entries.
    if (!with_idx1) head.replace(avi.idx1, 4, "JUNK");
    const QString path = Path("big.avi");
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(head), head.size());
      ASSERT_TRUE(f.seek(avi.far));
      ASSERT_EQ(f.write(avi.tail), avi.tail.size());
    }
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_File_Clean();
    ASSERT_TRUE(v.File_open());
    ASSERT_TRUE(v.AVI_Info().ReadFile(path));
    EXPECT_EQ(v.AVI_Info().NumFrames(), 5);
    EXPECT_EQ(v.AVI_Info().PlayLength(), 5);
    EXPECT_EQ(v.AVI_Info().NumStreams(), 1);
    v.Parse_Chunks();
    dialogs_.messages.clear();
    ASSERT_TRUE(v.Get_AVI_indexes(path));
    EXPECT_TRUE(dialogs_.messages.empty()) << qPrintable(dialogs_.Last());
    EXPECT_EQ(v.Frame_Index_Count(), with_idx1 ? 2 : 0);
    EXPECT_EQ(v.Avi_Frame_Count(), 5);
    EXPECT_EQ(v.num_Frames(), 5);
    // Frames are read from the last to the first, so each read must seek rather than follow on
    // from the one before.
    for (int n = 5; n >= 1; --n) {
      EXPECT_EQ(Frame(v, n), avi.frames[static_cast<size_t>(n - 1)]) << n;
      EXPECT_EQ(v.Frame_in_store(), n);
    }
    EXPECT_EQ(Frame(v, 99), avi.frames[4]);

    // The OpenDML reader alone, wherever the file position stands.
    cls_VideoFile_handler w;
    w.File_name(path);
    w.Open_File_Clean();
    EXPECT_TRUE(w.Read_OpenDML_Index());
    EXPECT_EQ(w.num_Frames(), 5);
    EXPECT_EQ(Frame(w, 4), avi.frames[3]);
  }
}

TEST_F(AviContainerTest, DamagedOpenDmlIndexKeepsTheFramesListedBeforeTheDamage) {
  const riff::OdmlAvi avi = riff::Odml_Avi(600000);
  // Offsets into the super index's first two entries and the first
  // standard index's count.
  const int64_t entry0 = avi.indx + 32;
  const int64_t entry1 = entry0 + 16;
  const int64_t ix0_count = avi.ix[0] + 12;
  struct Case {
    const char* what;
    int64_t at;
    QByteArray bytes;
    int32_t frames;
  } cases[] = {
      {"second standard index past the file's end", entry1, riff::Le64(int64_t(1) << 40), 2},
      {"second points into frame data", entry1, riff::Le64(avi.ix[1] - 40), 2},
      {"first counts more entries than its chunk holds", ix0_count, riff::Le32(1000), 0},
      {"first points back at the super index", entry0, riff::Le64(avi.indx), 0},
      {"super index counts more entries than it holds", avi.indx + 12, riff::Le32(1000), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bytes = avi.Whole();
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    cls_VideoFile_handler v;
    Open(v, "damaged.avi", bytes);
    // Damage never makes the reader fail. It keeps the frames it listed before the damage: 2 when
    // only the second standard index is bad, none when the first one or the super index is bad.
    EXPECT_TRUE(v.Read_OpenDML_Index());
    EXPECT_EQ(v.num_Frames(), c.frames);
    if (c.frames > 0) EXPECT_EQ(Frame(v, 2), avi.frames[1]);
    // idx1 still leads to the first list's frames.
    cls_VideoFile_handler w;
    Open(w, "damaged.avi", bytes);
    ASSERT_TRUE(w.AVI_Info().ReadFile(Path("damaged.avi")));
    w.Parse_Chunks();
    EXPECT_TRUE(w.Get_AVI_indexes(Path("damaged.avi")));
    EXPECT_EQ(Frame(w, 2), avi.frames[1]);
  }
}

TEST_F(AviContainerTest, TimeCodeIsToldOnlyForDvFrames) {
  // A JPEG frame whose bytes, read as DV, hold a recording-time pack at the
  // first VAUX place (03:31:43).
  QByteArray jpeg = qd3read::Frame_Jpeg(1, 160, 120);
  // The DV decoding reads kDecodedBytes of the frame, so the JPEG must be longer for its patched
  // bytes to be decoded at all.
  ASSERT_GT(jpeg.size(), DV_Timecode_module::kDecodedBytes);
  jpeg.replace(243, 5, QByteArray("\x63\xFF\x43\x31\x03", 5));
  const riff::DvAvi avi = riff::Dv_Avi({Dv_Frame(false, 100), jpeg});
  cls_VideoFile_handler v;
  Open(v, "mixed.avi", avi.bytes);
  ASSERT_TRUE(v.AVI_Info().ReadFile(Path("mixed.avi")));
  v.Parse_Chunks();
  ASSERT_TRUE(v.Get_AVI_indexes(Path("mixed.avi")));

  EXPECT_EQ(Frame(v, 1), Dv_Frame(false, 100));
  const QStringList lines = v.Timecode_string().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 10);
  EXPECT_TRUE(lines[1].startsWith("Rec. date ")) << qPrintable(lines[1]);
  // After the DV frame the timecode text has 10 lines and the DV module reports 50 system fields.
  EXPECT_EQ(DV_Timecode_module::DV_System_Fields(), 50);

  EXPECT_EQ(Frame(v, 2), jpeg);
  // For the JPEG frame no timecode is told, even though its bytes hold a pack. The module's
  // recording hours and system fields read 0 afterwards.
  EXPECT_EQ(v.Timecode_string(), "");
  EXPECT_EQ(DV_Timecode_module::DV_Rec_Hours(), 0) << "a decoding of the JPEG bytes is kept";
  EXPECT_EQ(DV_Timecode_module::DV_System_Fields(), 0);
}

TEST_F(AviContainerTest, HeaderRecordIsReadAndItsFrameRateWrittenBack) {
  riff::Main m;
  m.frames = 1;
  const QByteArray bytes = riff::Riff("AVI ", riff::Dv_Header_List(m));
  cls_VideoFile_handler v;
  Open(v, "h.avi", bytes);
  // Force_Framerate on a record that Read_Headers has not filled throws and must leave the file
  // untouched.
  EXPECT_THROW(v.Force_Framerate(30), vb::Error) << "a record never read";
  EXPECT_EQ(Read(Path("h.avi")), bytes);
  v.Read_Headers();
  int32_t length = 0;
  const uint8_t* at = nullptr;
  v.get_AVI_strh(length, at);
  EXPECT_EQ(length, 56);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(at), 8), "vidsdvsd");
  v.get_AVI_strf(length, at);
  EXPECT_EQ(length, 40);
  // The first 32-bit field of the main header is 40000 here, the microseconds per frame of 25
  // frames a second.
  EXPECT_EQ(Get32(QByteArray(reinterpret_cast<const char*>(v.AVIINFO_addr()), 56), 0), 40000);
  v.Force_Framerate(30);
  const QByteArray after = Read(Path("h.avi"));
  // 1000000 / 30 truncates to 33333. The field sits at byte 32 of the file: RIFF header 12, LIST
  // header 12, avih header 8. Everything from byte 36 on stays as it was.
  EXPECT_EQ(Get32(after, 32), 33333);
  EXPECT_EQ(after.mid(36), bytes.mid(36));

  // A stream header that claims more than the file holds is refused.
  QByteArray damaged = bytes;
  const qsizetype strh = bytes.indexOf("strh");
  // A stream header size of 50000000 is far more than the file holds, so Read_Headers must throw
  // instead of reading it.
  damaged.replace(strh + 4, 4, riff::Le32(50000000));
  cls_VideoFile_handler d;
  Open(d, "d.avi", damaged);
  EXPECT_THROW(d.Read_Headers(), vb::Error);
}

TEST_F(AviContainerTest, DvIsToldBySuffixExactlyOrByTheAviCodec) {
  struct Case {
    const char* name;
    bool dv;
  } cases[] = {{"a.qd1", true}, {"b.QD1", false}, {"c.qd2", true}, {"d.sdv", true},
               {"e.dv", false}, {"f.qd3", false}, {"g.avi", false}};
  for (const Case& c : cases) {
    cls_VideoFile_handler v;
    v.File_name(Path(QString::fromLatin1(c.name)));
    EXPECT_EQ(v.is_DV(), c.dv) << c.name;
    EXPECT_FALSE(v.Has_Text_Stream()) << c.name;
  }
  cls_VideoFile_handler v;
  Write(Path("dv.avi"), riff::Dv_Avi({Marked_Frame(1, 1)}).bytes);
  v.File_name(Path("dv.avi"));
  ASSERT_TRUE(v.AVI_Info().ReadFile(Path("dv.avi")));
  // With an ".avi" name, DV is told only from the codec, which ReadFile has just read.
  EXPECT_TRUE(v.is_DV());
}
