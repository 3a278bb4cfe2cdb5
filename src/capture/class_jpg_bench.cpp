/*
 * Times JPEG compression of a synthetic test picture. Make_Picture sizes the DIB section and
 * paints the finish-line scene into it. Compress encodes that picture at quality 80 into the
 * single buffer made in the constructor, keeps the byte count of each success, and shows a failure
 * at most once until a bench entry point clears the flag. JPG_Bench and JPG_Bench_Loop reset the
 * flag and the last size, build the picture, then time the compressions with the millisecond
 * clock, while Fill_Picture draws on a separate QImage that no compression reads.
 */
#include "capture/class_jpg_bench.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

#include "core/time_utils.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "platform/synthetic_camera.h"

namespace {
constexpr int32_t kRuns = 10;
constexpr int32_t kQuality = 80;
constexpr int32_t kBufferSize = 100000;
// The scene with every boat near the finish line: hulls, lane lines and the
// frame code all in the picture.
constexpr int64_t kSceneFrame = 75;

// The clock reading cut to 32 bits, the form that kv::TickDiff is given.
uint32_t Tick() {
  return static_cast<uint32_t>(Non_dependant::Get_Time_ms());
}
}  // namespace

Class_JPG_Bench::Class_JPG_Bench()
    : m_Picture(std::make_unique<cDIBSection>()),
      m_Codec(std::make_unique<mIntelJPEGLibrary>()),
      m_Buffer(kBufferSize) {}

Class_JPG_Bench::~Class_JPG_Bench() = default;

void Class_JPG_Bench::Make_Picture(int32_t width, int32_t height) {
  m_Picture->Create(width, height);
  Fill_DIB();
}

void Class_JPG_Bench::Fill_DIB() {
  // When the section has no bits, nothing is painted.
  if (!m_Picture->DIBSectionBitsPtr()) return;
  kv::SyntheticScene::Render(m_Picture->DIBSectionBitsPtr(), m_Picture->Width(),
                             m_Picture->Height(), m_Picture->BytesPerScanLine(), kSceneFrame);
}

void Class_JPG_Bench::Fill_Picture() {
  // The QImage is made on first use only, at the test picture's size or 640 by 480 where that is
  // unset; later calls draw over what is already there.
  if (m_Picture_Object.isNull()) {
    const int width = m_Picture->Width() > 0 ? m_Picture->Width() : 640;
    const int height = m_Picture->Height() > 0 ? m_Picture->Height() : 480;
    m_Picture_Object = QImage(width, height, QImage::Format_RGB888);
    m_Picture_Object.fill(Qt::white);
  }
  QRandomGenerator& random = *QRandomGenerator::global();
  QPainter painter(&m_Picture_Object);
  for (int i = 0; i < 500; ++i) {
    painter.setPen(QPen(QColor::fromRgb(random.generate() & 0xFFFFFF), random.bounded(1, 32)));
    const QPointF centre(random.bounded(m_Picture_Object.width()),
                         random.bounded(m_Picture_Object.height()));
    const double radius = random.bounded(200);
    painter.drawEllipse(centre, radius, radius);
  }
}

void Class_JPG_Bench::Compress() {
  // In: the buffer's capacity. Out: the bytes the encoder wrote.
  int32_t size = kBufferSize;
  try {
    if (m_Codec->Save_JPG_To_Memory(*m_Picture, m_Buffer.data(), size, kQuality)) {
      m_Last_Size = size;
      return;
    }
  } catch (...) {
  }
  // A false return and any exception both end up here.
  if (!m_Error_Shown) kv::MsgBox(QStringLiteral("JPEG comp error!"));
  m_Error_Shown = true;
}

int16_t Class_JPG_Bench::Compress_DIB() {
  const uint32_t start = Tick();
  for (int32_t i = 0; i < kRuns; ++i) Compress();
  const int32_t elapsed = kv::TickDiff(Tick(), start);
  // Integer division: 123 ms over ten runs gives 12, and the result is clamped into the int16_t
  // range.
  return static_cast<int16_t>(std::clamp(elapsed / kRuns, 0, 32767));
}

int16_t Class_JPG_Bench::Compress_DIB_Once() {
  Compress();
  return 0;
}

int16_t Class_JPG_Bench::JPG_Bench(int32_t& width, int32_t& height) {
  m_Error_Shown = false;
  m_Last_Size = 0;
  Make_Picture(width, height);
  return Compress_DIB();
}

QString Class_JPG_Bench::JPG_Bench_Loop(const QString& parameters) {
  const QStringList items = parameters.split(u',');
  if (items.size() < 3) vb::Raise(vb::kSubscript);
  const int32_t width = vb::CLng(items[0]);
  const int32_t height = vb::CLng(items[1]);
  const int16_t count = vb::CInt(items[2]);
  m_Error_Shown = false;
  m_Last_Size = 0;
  Make_Picture(width, height);
  const uint32_t start = Tick();
  // Compress_DIB_Once always returns 0, so only the clock gives the figure; a count of 0 or less
  // runs nothing.
  for (int16_t i = 0; i < count; ++i) Compress_DIB_Once();
  const int32_t elapsed = kv::TickDiff(Tick(), start);
  return QStringLiteral("Image size = ") + items[0] + u'*' + items[1] + QStringLiteral(", ") +
         items[2] + QStringLiteral(" compressions in ") + QString::number(elapsed) +
         QStringLiteral(" ms");
}
