#include "imaging/jpeg_lines.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace kv {

namespace {

// The library reports failure by calling error_exit, which must not return:
// it jumps back to the call that set `jump`. Warnings (damaged data the
// library gets past) count as failures, as the TurboJPEG calls count them.
struct Error {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool warned;
};

void Error_Exit(j_common_ptr c) {
  std::longjmp(reinterpret_cast<Error*>(c->err)->jump, 1);
}

void Emit_Message(j_common_ptr c, int level) {
  if (level < 0) reinterpret_cast<Error*>(c->err)->warned = true;
}

void Output_Nothing(j_common_ptr) {}

void Quiet_Errors(Error& e) {
  jpeg_std_error(&e.mgr);
  e.mgr.error_exit = Error_Exit;
  e.mgr.emit_message = Emit_Message;
  e.mgr.output_message = Output_Nothing;
  e.warned = false;
}

// The caller's buffer as the JPEG's destination; running out of room is a
// failure, never a larger buffer of the library's own. The library asks for
// more room as soon as the last byte is written, so a JPEG that fills the
// room exactly first spills into a few bytes of our own, which must then
// stay unused.
struct Fixed_Destination {
  jpeg_destination_mgr mgr;
  uint8_t* buffer;
  size_t room;
  uint8_t spill[16];
  bool spilled;
};

void Init_Destination(j_compress_ptr c) {
  auto* d = reinterpret_cast<Fixed_Destination*>(c->dest);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = d->room;
  d->spilled = false;
}

boolean Destination_Full(j_compress_ptr c) {
  auto* d = reinterpret_cast<Fixed_Destination*>(c->dest);
  if (d->spilled) c->err->error_exit(reinterpret_cast<j_common_ptr>(c));
  d->spilled = true;
  d->mgr.next_output_byte = d->spill;
  d->mgr.free_in_buffer = sizeof d->spill;
  return TRUE;
}

void Term_Destination(j_compress_ptr) {}

}  // namespace

struct Jpeg_Lines::Decoder {
  jpeg_decompress_struct info;
  Error error;
  std::vector<uint8_t> dropped;  // lines no row wants
  Decoder() {
    Quiet_Errors(error);
    info.err = &error.mgr;
    jpeg_create_decompress(&info);
  }
  ~Decoder() { jpeg_destroy_decompress(&info); }
};

struct Jpeg_Lines::Encoder {
  jpeg_compress_struct info;
  Error error;
  Fixed_Destination destination;
  // One strip of each plane, padded to whole blocks.
  std::vector<uint8_t> strip;
  Encoder() {
    Quiet_Errors(error);
    info.err = &error.mgr;
    jpeg_create_compress(&info);
    destination.mgr.init_destination = Init_Destination;
    destination.mgr.empty_output_buffer = Destination_Full;
    destination.mgr.term_destination = Term_Destination;
    info.dest = &destination.mgr;
  }
  ~Encoder() { jpeg_destroy_compress(&info); }
};

Jpeg_Lines::Jpeg_Lines() = default;
Jpeg_Lines::~Jpeg_Lines() = default;

namespace {

// No object with a destructor may live in a function that the library
// jumps out of: these two hold only plain values.
bool Decode_Lines(jpeg_decompress_struct& info, Error& error, const uint8_t* jpeg, int32_t length,
                  int32_t width, int32_t height, uint8_t* dropped,
                  const std::function<int(int32_t, uint8_t**)>& rows) {
  error.warned = false;
  if (setjmp(error.jump)) {
    jpeg_abort_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(length));
  jpeg_read_header(&info, TRUE);
  if (static_cast<int64_t>(info.image_width) != width ||
      static_cast<int64_t>(info.image_height) != height) {
    jpeg_abort_decompress(&info);
    return false;
  }
  // As the TurboJPEG decode: blue-green-red, its default DCT and upsampling;
  // a grey picture comes out as three equal channels.
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const size_t bytes = static_cast<size_t>(width) * 3;
  // A line no row wants is skipped: the library then makes no colour pixels
  // of it. Only inside a row of blocks, not on its first or last line, where
  // the skip stays within the library's own row group and never moves to the
  // next row of blocks.
  const int32_t block_rows = info.min_DCT_scaled_size * info.max_v_samp_factor;
  const auto skippable = [block_rows](int32_t y) {
    const int32_t at = y % block_rows;
    return at != 0 && at != block_rows - 1;
  };
  // Two lines a call where both are wanted: a line pair is one row group of
  // a 4:2:0 picture, and half the calls cost less at narrow widths.
  constexpr int kBatch = 2;
  uint8_t* into[kBatch][Jpeg_Lines::kMostRows] = {};
  int n[kBatch] = {};
  // The rows of the next line, already asked for.
  bool have_next = false;
  while (info.output_scanline < info.output_height) {
    const auto y = static_cast<int32_t>(info.output_scanline);
    if (have_next) {
      n[0] = n[1];
      std::copy(std::begin(into[1]), std::end(into[1]), std::begin(into[0]));
      have_next = false;
    } else {
      n[0] = rows(y, into[0]);
    }
    if (n[0] == 0 && skippable(y)) {
      if (jpeg_skip_scanlines(&info, 1) != 1) {
        jpeg_abort_decompress(&info);
        return false;
      }
      continue;
    }
    int lines = 1;
    if (y + 1 < static_cast<int32_t>(info.output_height)) {
      n[1] = rows(y + 1, into[1]);
      have_next = true;
      if (n[1] > 0 || !skippable(y + 1)) lines = 2;
    }
    JSAMPROW line[kBatch];
    for (int i = 0; i < lines; ++i) line[i] = n[i] > 0 ? into[i][0] : dropped + size_t(i) * bytes;
    // A picture of one-line row groups gives one line a call; the other
    // is read next time round.
    const auto got = static_cast<int>(jpeg_read_scanlines(&info, line, JDIMENSION(lines)));
    if (got <= 0) {
      jpeg_abort_decompress(&info);
      return false;
    }
    if (got == 2) have_next = false;
    // Copied while the lines are still in the cache.
    for (int i = 0; i < got; ++i)
      for (int r = 1; r < n[i]; ++r) std::memcpy(into[i][r], line[i], bytes);
  }
  jpeg_finish_decompress(&info);
  return !error.warned;
}

// Samples of one plane's strip row, padded to whole blocks as the encoder
// reads them: the last sample repeated.
void Pad_Row(uint8_t* row, int32_t used, int32_t padded) {
  if (used > 0) std::memset(row + used, row[used - 1], static_cast<size_t>(padded - used));
}

bool Encode_Strips(jpeg_compress_struct& info, Error& error, Fixed_Destination& destination,
                   int32_t width, int32_t height, int32_t quality, uint8_t* strip,
                   const std::function<void(const Plane_Strip&)>& fill, uint8_t* buffer,
                   int64_t room, int64_t* length) {
  error.warned = false;
  if (setjmp(error.jump)) {
    jpeg_abort_compress(&info);
    return false;
  }
  destination.buffer = buffer;
  destination.room = static_cast<size_t>(room);
  // The settings of the TurboJPEG encode from 4:2:0 planes.
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_EXT_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
  jpeg_set_colorspace(&info, JCS_YCbCr);
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 2;
  for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  info.raw_data_in = TRUE;
  jpeg_start_compress(&info, TRUE);
  // Each plane's strip: its rows of one row of blocks (16 luma, 8 colour),
  // each as wide as the encoder reads (whole blocks).
  int32_t padded[3], strip_rows[3];
  uint8_t* start[3];
  uint8_t* at = strip;
  for (int c = 0; c < 3; ++c) {
    padded[c] = static_cast<int32_t>(info.comp_info[c].width_in_blocks) * DCTSIZE;
    strip_rows[c] = info.comp_info[c].v_samp_factor * DCTSIZE;
    start[c] = at;
    at += static_cast<size_t>(padded[c]) * strip_rows[c];
  }
  const int32_t used[3] = {width, (width + 1) / 2, (width + 1) / 2};
  const int32_t lines_in[3] = {height, (height + 1) / 2, (height + 1) / 2};
  JSAMPROW row_ptrs[3][2 * DCTSIZE];
  JSAMPARRAY planes[3] = {row_ptrs[0], row_ptrs[1], row_ptrs[2]};
  for (int32_t first = 0; first < height; first += 2 * DCTSIZE) {
    Plane_Strip s;
    s.first_line = first;
    s.lines = height - first < 2 * DCTSIZE ? height - first : 2 * DCTSIZE;
    for (int c = 0; c < 3; ++c) {
      s.planes[c] = start[c];
      s.strides[c] = padded[c];
    }
    fill(s);
    for (int c = 0; c < 3; ++c) {
      const int32_t top = c == 0 ? first : first / 2;
      const int32_t have = lines_in[c] - top < strip_rows[c] ? lines_in[c] - top : strip_rows[c];
      for (int32_t r = 0; r < strip_rows[c]; ++r) {
        uint8_t* row = start[c] + static_cast<size_t>(r) * padded[c];
        if (r < have)
          Pad_Row(row, used[c], padded[c]);
        else  // below the picture: its last line repeated
          std::memcpy(row, start[c] + static_cast<size_t>(have - 1) * padded[c],
                      static_cast<size_t>(padded[c]));
        row_ptrs[c][r] = row;
      }
    }
    jpeg_write_raw_data(&info, planes, static_cast<JDIMENSION>(2 * DCTSIZE));
  }
  jpeg_finish_compress(&info);
  if (destination.spilled && destination.mgr.free_in_buffer != sizeof destination.spill)
    return false;
  const size_t written =
      destination.spilled ? destination.room : destination.room - destination.mgr.free_in_buffer;
  *length = static_cast<int64_t>(written);
  return !error.warned;
}

}  // namespace

bool Jpeg_Lines::Decode(const uint8_t* jpeg, int32_t length, int32_t width, int32_t height,
                        const std::function<int(int32_t y, uint8_t* into[kMostRows])>& rows) {
  if (!jpeg || length <= 0 || width <= 0 || height <= 0) return false;
  if (!decoder_) decoder_ = std::make_unique<Decoder>();
  decoder_->dropped.resize(static_cast<size_t>(width) * 6);
  return Decode_Lines(decoder_->info, decoder_->error, jpeg, length, width, height,
                      decoder_->dropped.data(), rows);
}

int64_t Jpeg_Lines::Encode(int32_t width, int32_t height, int32_t quality,
                           const std::function<void(const Plane_Strip&)>& fill, uint8_t* buffer,
                           int64_t room) {
  if (!buffer || room <= 0 || width <= 0 || height <= 0) return -1;
  if (!encoder_) encoder_ = std::make_unique<Encoder>();
  // Whole 16 x 16 blocks of luma, 8 x 8 of each colour, per strip.
  const size_t luma = static_cast<size_t>((width + 15) / 16) * 16;
  encoder_->strip.resize(luma * 16 + 2 * (luma / 2) * 8);
  int64_t length = -1;
  if (!Encode_Strips(encoder_->info, encoder_->error, encoder_->destination, width, height, quality,
                     encoder_->strip.data(), fill, buffer, room, &length))
    return -1;
  return length;
}

}  // namespace kv
