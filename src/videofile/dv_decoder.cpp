#include "videofile/dv_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/dv_profile.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "imaging/dib_section.h"
#include "videofile/yuv_to_bgr.h"

namespace kv {

namespace {

// Larger than any standard-definition DV frame, however damaged the file.
constexpr size_t kMaxFrameBytes = 1 << 20;
constexpr int kMaxSide = 2048;
static_assert(Dv_Frame_Bytes::kPadding >= AV_INPUT_BUFFER_PADDING_SIZE);

// A frame begins with the header block of its first DIF sequence (section
// type 0, the reserved bit set) and names a DV system whose frame it holds
// whole. The decoder itself takes any frame of the size it last saw as a
// damaged frame of that system, and paints what it finds.
bool Is_Dv_Frame(std::span<const uint8_t> bytes) {
  constexpr size_t kHeaderBytes = 80 * 5 + 48 + 4;
  if (bytes.size() < kHeaderBytes || (bytes[0] & 0xF0) != 0x10) return false;
  const AVDVProfile* system =
      av_dv_frame_profile(nullptr, bytes.data(), static_cast<unsigned>(bytes.size()));
  return system != nullptr && static_cast<size_t>(system->frame_size) <= bytes.size();
}

// A bottom-up 24-bit picture as libswscale sees it: the top line last in
// memory, so the rows are walked backwards.
struct Rows {
  uint8_t* data[4] = {};
  int stride[4] = {};
};
Rows Upright_Rows(const cDIBSection& picture) {
  Rows r;
  const int stride = picture.BytesPerScanLine();
  r.data[0] = picture.DIBSectionBitsPtr() + static_cast<ptrdiff_t>(picture.Height() - 1) * stride;
  r.stride[0] = -stride;
  return r;
}

}  // namespace

struct DvDecoder::Codec {
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* sws = nullptr;
  std::vector<uint8_t> padded;
  bool has_frame = false;  // `frame` holds the frame decoded last

  ~Codec() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  int threads = 1;
  bool Open(int thread_count) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    if (codec == nullptr) return false;
    ctx = avcodec_alloc_context3(codec);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!ctx || !packet || !frame) return false;
    // Slice threads only: frame threads would hand each picture back later.
    ctx->thread_count = thread_count;
    ctx->thread_type = FF_THREAD_SLICE;
    threads = thread_count;
    return avcodec_open2(ctx, codec, nullptr) == 0;
  }
};

DvDecoder::DvDecoder() = default;
DvDecoder::~DvDecoder() = default;

void DvDecoder::Threads(int count) {
  m_Threads = std::clamp(count, 1, 16);
}

bool DvDecoder::Decode(std::span<const uint8_t> bytes, bool padded) {
  if (m_Codec) {
    av_frame_unref(m_Codec->frame);
    m_Codec->has_frame = false;
  }
  if (bytes.size() > kMaxFrameBytes || !Is_Dv_Frame(bytes)) return false;
  if (!m_Codec || m_Codec->threads != m_Threads) {
    // The scaler is kept; only the codec is opened afresh.
    SwsContext* sws = m_Codec ? std::exchange(m_Codec->sws, nullptr) : nullptr;
    m_Codec.reset();
    auto codec = std::make_unique<Codec>();
    codec->sws = sws;
    if (!codec->Open(m_Threads)) return false;
    m_Codec = std::move(codec);
  }
  Codec& c = *m_Codec;
  const uint8_t* data = bytes.data();
  if (!padded) {
    // The decoder reads a little past the data it is given.
    if (c.padded.size() < bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE)
      c.padded.assign(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(c.padded.data(), bytes.data(), bytes.size());
    std::memset(c.padded.data() + bytes.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    data = c.padded.data();
  }
  // A packet that owns no buffer is copied whole by the decoder; one whose
  // buffer merely borrows the bytes (freeing nothing) is read where it is.
  // The decoder lets go of the packet once its picture is out.
  AVBufferRef* borrowed = av_buffer_create(
      const_cast<uint8_t*>(data), bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE,
      [](void*, uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
  if (borrowed == nullptr) return false;
  c.packet->buf = borrowed;
  c.packet->data = borrowed->data;
  c.packet->size = static_cast<int>(bytes.size());
  const bool sent = avcodec_send_packet(c.ctx, c.packet) == 0;
  av_packet_unref(c.packet);
  if (!sent || avcodec_receive_frame(c.ctx, c.frame) != 0) return false;
  const int w = c.frame->width;
  const int h = c.frame->height;
  c.has_frame = w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
  if (!c.has_frame) av_frame_unref(c.frame);
  return c.has_frame;
}

int DvDecoder::Width() const {
  return m_Codec && m_Codec->has_frame ? m_Codec->frame->width : 0;
}

int DvDecoder::Height() const {
  return m_Codec && m_Codec->has_frame ? m_Codec->frame->height : 0;
}

bool DvDecoder::Put_Rows(uint8_t* top_line, int stride) {
  if (!m_Codec || !m_Codec->has_frame || top_line == nullptr) return false;
  Codec& c = *m_Codec;
  const int w = c.frame->width;
  const int h = c.frame->height;
  if (c.frame->format == AV_PIX_FMT_YUV420P && c.frame->color_range != AVCOL_RANGE_JPEG) {
    const uint8_t* const planes[3] = {c.frame->data[0], c.frame->data[1], c.frame->data[2]};
    if (Yuv420_To_Bgr24(planes, c.frame->linesize, w, h, top_line, stride)) return true;
  }
  c.sws = sws_getCachedContext(c.sws, w, h, static_cast<AVPixelFormat>(c.frame->format), w, h,
                               AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (c.sws == nullptr) return false;
  uint8_t* rows[4] = {top_line, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  return sws_scale(c.sws, c.frame->data, c.frame->linesize, 0, h, rows, strides) == h;
}

bool DvDecoder::Put_Picture(cDIBSection& picture) {
  if (!picture.Create_For_Overwrite(Width(), Height())) return false;
  Rows to = Upright_Rows(picture);
  return Put_Rows(to.data[0], to.stride[0]);
}

bool DvDecoder::Decode(std::span<const uint8_t> bytes, cDIBSection& picture) {
  return Decode(bytes) && Put_Picture(picture);
}

std::vector<uint8_t> DvDecoder::Encode(const cDIBSection& picture) {
  std::vector<uint8_t> out;
  if (picture.Width() != 720 || picture.Height() != 576) return out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
  if (codec == nullptr) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* sws = nullptr;
  if (ctx && frame && packet) {
    ctx->width = 720;
    ctx->height = 576;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, 25};
    frame->format = ctx->pix_fmt;
    frame->width = ctx->width;
    frame->height = ctx->height;
    sws = sws_getContext(720, 576, AV_PIX_FMT_BGR24, 720, 576, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                         nullptr, nullptr, nullptr);
    Rows from = Upright_Rows(picture);
    if (sws && avcodec_open2(ctx, codec, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0 &&
        sws_scale(sws, from.data, from.stride, 0, 576, frame->data, frame->linesize) == 576 &&
        avcodec_send_frame(ctx, frame) == 0 && avcodec_send_frame(ctx, nullptr) == 0 &&
        avcodec_receive_packet(ctx, packet) == 0)
      out.assign(packet->data, packet->data + packet->size);
  }
  sws_freeContext(sws);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return out;
}

}  // namespace kv
