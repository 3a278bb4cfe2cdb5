/*
 * Builds real DV frames for the tests with libavcodec's DV encoder. Dv_Frame passes a constant
 * luma to Dv_Frame_Of, which fills the luma plane pixel by pixel and sets both chroma planes to
 * 128. It sends that one frame, flushes the encoder and takes the first packet as the result. Any
 * failed step returns an empty array. Context, frame and packet are freed on every path once
 * allocated.
 */
#include "older_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace olderfiles {

QByteArray Dv_Frame(bool lines525, uint8_t luma) {
  return Dv_Frame_Of(lines525, [luma](int, int) { return luma; });
}

QByteArray Dv_Frame_Of(bool lines525, const std::function<uint8_t(int, int)>& luma) {
  QByteArray out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
  if (codec == nullptr) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  c->width = 720;
  c->height = lines525 ? 480 : 576;
  c->pix_fmt = lines525 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
  c->time_base = lines525 ? AVRational{1001, 30000} : AVRational{1, 25};
  c->framerate = lines525 ? AVRational{30000, 1001} : AVRational{25, 1};
  if (avcodec_open2(c, codec, nullptr) == 0) {
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    if (av_frame_get_buffer(f, 0) == 0) {
      for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x) f->data[0][y * f->linesize[0] + x] = luma(x, y);
      for (int plane = 1; plane < 3; ++plane) {
        // YUV411P chroma keeps all 480 rows, while YUV420P chroma has half of 576, so 288 rows;
        // the memset also covers each row's padding.
        const int rows = lines525 ? c->height : c->height / 2;
        std::memset(f->data[plane], 128, static_cast<size_t>(f->linesize[plane]) * rows);
      }
      f->pts = 0;
      // Sending nullptr drains the encoder, so frame 0's packet can be received at once.
      if (avcodec_send_frame(c, f) == 0 && avcodec_send_frame(c, nullptr) == 0 &&
          avcodec_receive_packet(c, p) == 0)
        out = QByteArray(reinterpret_cast<const char*>(p->data), p->size);
    }
  }
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return out;
}

}  // namespace olderfiles
