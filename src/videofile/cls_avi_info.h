#pragma once
// What the headers of a RIFF AVI file declare: picture size, frame rate,
// length, streams, codecs, the audio format, where the movie list and the
// index lie, the filler bytes and the texts of the INFO list. Every video
// file object keeps one; it is filled only by ReadFile.
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class clsAVIInfo : public QObject {
  Q_OBJECT

 public:
  explicit clsAVIInfo(QObject* parent = nullptr);

  // ---- What the last ReadFile found; gated values read 0 or "" without
  // the stream they belong to.
  bool AVI_valid() const { return m_Valid; }
  int32_t Width() const { return m_Width; }
  int32_t Height() const { return m_Height; }
  int16_t BitDepth() const { return m_HasVideo ? m_BitDepth : int16_t(0); }
  int16_t Channels() const { return m_HasAudio ? m_Channels : int16_t(0); }
  int32_t SamplesPerSec() const { return m_HasAudio ? m_SamplesPerSec : 0; }
  int32_t FrameRate() const { return m_HasVideo ? m_FrameRate : 0; }
  int32_t PlayLength() const { return m_PlayLength; }
  int32_t NumFrames() const { return m_HasVideo ? m_NumFrames : 0; }
  int16_t NumStreams() const { return m_NumStreams; }
  bool HasVideo() const { return m_HasVideo; }
  bool HasAudio() const { return m_HasAudio; }
  QString VideoCodec() const { return m_HasVideo ? m_VideoCodec : QString(); }
  QString AudioCodec() const { return m_HasAudio ? m_AudioCodec : QString(); }
  int32_t NumCodecs();
  QString AudioFormat() const { return m_HasAudio ? m_AudioFormat : QString(); }
  QString filename() const { return m_FileName; }
  int64_t FileSize() const { return m_FileSize; }
  int32_t BytePerSec() const { return m_HasAudio ? m_BytePerSec : 0; }
  int32_t IndexOffset() const { return m_IndexOffset; }
  int32_t MovieOffset() const { return m_MovieOffset; }
  int32_t PadBytes() const { return m_PadBytes; }
  int32_t RIFFsize() const { return m_RIFFsize; }
  // The stored bitmap header (40 bytes); nullptr for interleaved DV or
  // before a video format was read.
  const uint8_t* bmi_address() const;
  bool iavs() const { return m_iavs; }
  int32_t AVIINFO_addr() const { return m_AVIINFO_addr; }

  // Reads the headers of the file; true when it has a movie list. Damage
  // is told through ReadError.
  bool ReadFile(const QString& inFile);

  QString CodecToName(const QString& inCodec);
  static QString FormatTime(int32_t inTime);
  static QString LongToFourCC(int32_t inLong);
  static int32_t FourCCToLong(const QString& InString);
  // With INFO texts: fills the array with their ids and gives the count;
  // otherwise 0 and the array is left as it was.
  int32_t GetInfoList(std::vector<int32_t>& outArr) const;
  QString QueryInfo(int32_t inInfo) const;
  static QString GetInfoName(int32_t inInfo);
  void ClearInfo();
  static QString TrimNull(const QString& text);
  // Name of the format tag of the stored audio format.
  QString AudiCodecFromFormat() const;
  void MakeCodecList();

 signals:
  void ReadError(const QString& message);

 private:
  struct InfoEntry {
    int32_t id = 0;
    QString text;
  };
  struct CodecEntry {
    QString code;
    QString name;
  };
  void AddCodec(const QString& code, const QString& name);
  void Read_Now(const QString& inFile);

  bool m_Valid = false;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int16_t m_BitDepth = 0;
  int16_t m_Channels = 0;
  int32_t m_SamplesPerSec = 0;
  int32_t m_FrameRate = 0;
  int32_t m_PlayLength = 0;
  int32_t m_NumFrames = 0;
  int16_t m_NumStreams = 0;
  bool m_HasVideo = false;
  bool m_HasAudio = false;
  QString m_VideoCodec;
  QString m_AudioCodec;
  QString m_AudioFormat;
  QString m_FileName;
  int64_t m_FileSize = 0;
  int32_t m_BytePerSec = 0;
  int32_t m_IndexOffset = 0;
  int32_t m_MovieOffset = 0;
  int32_t m_PadBytes = 0;
  int32_t m_RIFFsize = 0;
  bool m_iavs = false;
  int32_t m_AVIINFO_addr = 0;
  // Stored formats: the bitmap header with its palette, the audio format.
  std::array<uint8_t, 40> m_Bitmap_Header{};
  bool m_Has_Bitmap_Header = false;
  std::vector<uint32_t> m_Palette;
  std::array<uint8_t, 16> m_Wave_Format{};
  std::vector<InfoEntry> m_Info{1};
  int32_t m_Info_Count = 0;
  std::vector<CodecEntry> m_Codecs;
};
