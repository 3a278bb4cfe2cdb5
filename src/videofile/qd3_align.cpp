// A heat left by an abnormal end (the program killed while it recorded) has
// records its header does not count, perhaps a record cut short at the end,
// and the record size and rate of a first segment that never ended. Its
// header is brought in line with the records, so that other programs read
// it right and the next segment appends whole records and adds its own
// count to the true one.
#include <QStringList>
#include <algorithm>
#include <limits>

#include "core/event_log.h"
#include "core/vb.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace qd3 = kv::qd3;

QString cls_VideoFile_handler::Align_Header_With_Records() {
  QStringList changes;
  kvvf::Guarded(
      kv::OfClass(QStringLiteral("Align_Header_With_Records"),
                  QStringLiteral("cls_VideoFile_handler")),
      [&] {
        if (m_File_Num == 0 || !Suffix_Is("qd3") || m_Read_only) return;
        const int64_t s = m_RGB_Sample_Size;
        // Without a record size there is no record to go by.
        if (s <= qd3::kRecordOverhead) return;
        const int64_t first = std::max<int64_t>(mfrva - 1, qd3::kHeaderSize);
        const int64_t length = m_File.Length();
        const int32_t records = static_cast<int32_t>(std::min<int64_t>(
            std::max<int64_t>(length - first, 0) / s, std::numeric_limits<int32_t>::max()));
        const int64_t whole = first + records * s;
        Cls_XML_header& h = XML_Header();
        if (length > whole) {
          m_File.Truncate(whole);
          changes << QStringLiteral("a record cut short (%1 bytes) cut off").arg(length - whole);
        }
        const int32_t counted = h.G_Frames_no();
        if (counted != records) {
          // The records the header does not count are a segment it never
          // counted either.
          if (records > counted) h.Segments_no(vb::CInt(h.Segments_no() + 1.0));
          h.Frames_no(records);
          changes << QStringLiteral("frame count %1 made %2").arg(counted).arg(records);
        }
        if (records > 0 && h.RGB_Sample_Size() != s) {
          changes << QStringLiteral("record size %1 made %2").arg(h.RGB_Sample_Size()).arg(s);
          h.L_RGB_Sample_Size(static_cast<int32_t>(s));
        }
        // The time base read the first records: a rate they do not bear out
        // (or none) gives way to theirs.
        if (m_Timebase_Known && m_Timebase.Origin() == Frame_Timebase::Source::Records) {
          const QString rate = QString::number(m_Timebase.Rate());
          QString stored;
          try {
            stored = h.RGB_fps();
          } catch (const vb::Error&) {
          }
          if (stored != rate) {
            changes << QStringLiteral("rate \"%1\" made %2").arg(stored, rate);
            h.RGB_fps(rate);
          }
        }
        if (changes.isEmpty()) return;
        Write_QD3_header();
        m_Num_RGB_Frames = m_Header_RGB_Frames = m_Calculated_RGB_Frames = records;
        m_num_Frames = records;
        m_Num_fields = m_Timebase.Pictures(records);
        m_Header_RGB_Sample_Size = static_cast<int32_t>(s);
        m_RGB_Numsamples_error = false;
        m_Current_Segments = h.Segments_no();
        Module_eventlog::Log_Event(QStringLiteral(" Header of ") + m_File_Name +
                                   QStringLiteral(" brought in line with its records: ") +
                                   changes.join(QStringLiteral("; ")));
      },
      m_File_Name);
  return changes.join(QStringLiteral("; "));
}
