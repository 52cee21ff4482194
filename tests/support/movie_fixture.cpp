/*
 * Encodes a small MPEG movie into memory, with MPEG-1 video and MP2 sound as the spec asks.
 * TESTencodeMovie sets up the encoders and muxer, then goes picture by picture: it fills a frame,
 * sends it through drain, and adds the sound up to the end of that picture's time. drain moves
 * finished packets to the muxer, whose output reaches a Sink through the write and seek callbacks.
 * TESTmovieColour gives the default colour of each picture, and TESTcolourNear lets a test compare
 * a decoded colour despite coding losses.
 */
#include "support/movie_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace {

// The write position is separate from the size, so the muxer can seek back and overwrite what it
// wrote earlier.
struct Sink {
  std::vector<uint8_t> bytes;
  int64_t pos = 0;
};

int writeSink(void* opaque, uint8_t* buf, int n) {
  Sink* s = static_cast<Sink*>(opaque);
  const size_t end = static_cast<size_t>(s->pos) + static_cast<size_t>(n);
  // Grows only when the write passes the end: with 100 bytes held, writing 20 at position 90
  // overwrites 10 and adds 10.
  if (s->bytes.size() < end) s->bytes.resize(end);
  std::memcpy(s->bytes.data() + s->pos, buf, static_cast<size_t>(n));
  s->pos = static_cast<int64_t>(end);
  return n;
}

int64_t seekSink(void* opaque, int64_t offset, int whence) {
  Sink* s = static_cast<Sink*>(opaque);
  // AVSEEK_SIZE is a question about the total size and must not move the position.
  if (whence == AVSEEK_SIZE) return static_cast<int64_t>(s->bytes.size());
  if (whence == SEEK_SET) s->pos = offset;
  else if (whence == SEEK_CUR) s->pos += offset;
  else if (whence == SEEK_END) s->pos = static_cast<int64_t>(s->bytes.size()) + offset;
  return s->pos;
}

// Limits the value before the cast, since converting an out-of-range number would not saturate;
// values in range round to the nearest integer.
uint8_t clamp8(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

void fillFlat(AVFrame* f, uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Studio range: black gives 16, and white gives 16 + 219 = 235.
  const uint8_t y = clamp8(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
  const uint8_t cb = clamp8(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
  const uint8_t cr = clamp8(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
  // Rows are stepped by linesize, which may be larger than the width because of padding. The two
  // chroma planes have half the width and height.
  for (int row = 0; row < f->height; ++row) std::memset(f->data[0] + row * f->linesize[0], y, f->width);
  for (int row = 0; row < f->height / 2; ++row) {
    std::memset(f->data[1] + row * f->linesize[1], cb, f->width / 2);
    std::memset(f->data[2] + row * f->linesize[2], cr, f->width / 2);
  }
}

// Full-range-to-studio BT.601, chroma averaged over each 2 x 2 block.
void fillPicture(AVFrame* f, const std::vector<uint32_t>& rgb) {
  // rgb is packed without padding, so it is indexed by width while the frame's planes use
  // linesize.
  auto chan = [&](int x, int y, int s) { return static_cast<double>((rgb[static_cast<size_t>(y) * f->width + x] >> s) & 0xFF); };
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x)
      f->data[0][y * f->linesize[0] + x] =
          clamp8(16 + (65.481 * chan(x, y, 16) + 128.553 * chan(x, y, 8) + 24.966 * chan(x, y, 0)) / 255);
  for (int y = 0; y < f->height / 2; ++y)
    for (int x = 0; x < f->width / 2; ++x) {
      double r = 0, g = 0, b = 0;
      // k visits the block's pixels as (0,0), (1,0), (0,1), (1,1). One pixel with red 255 among
      // three black ones contributes r = 63.75.
      for (int k = 0; k < 4; ++k) {
        r += chan(2 * x + k % 2, 2 * y + k / 2, 16) / 4;
        g += chan(2 * x + k % 2, 2 * y + k / 2, 8) / 4;
        b += chan(2 * x + k % 2, 2 * y + k / 2, 0) / 4;
      }
      f->data[1][y * f->linesize[1] + x] = clamp8(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
      f->data[2][y * f->linesize[2] + x] = clamp8(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
    }
}

bool drain(AVFormatContext* oc, AVCodecContext* c, AVStream* st, AVFrame* frame) {
  // A null frame tells the encoder that no more input follows, which makes it release what it
  // still holds.
  if (avcodec_send_frame(c, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  // One frame may yield no packet or several. The loop ends when the encoder wants more input or,
  // after a null frame, has nothing left.
  while (avcodec_receive_packet(c, pkt) == 0) {
    // The encoder stamps packets in its own time base, but the muxer may have chosen another for
    // the stream. With a stream base of 1/90000, picture 1 at 1/25 second becomes 3600.
    av_packet_rescale_ts(pkt, c->time_base, st->time_base);
    pkt->stream_index = st->index;
    // The muxer takes over the packet's data and leaves pkt blank, so the same packet can be used
    // for the next round.
    if (av_interleaved_write_frame(oc, pkt) < 0) {
      av_packet_free(&pkt);
      return false;
    }
  }
  av_packet_free(&pkt);
  return true;
}

}  // namespace

// Red steps with the last digit of k and green with the tens: k = 37 gives red 174, green 170,
// blue 128. The colours repeat after 50 pictures.
uint32_t TESTmovieColour(int k) {
  const uint32_t r = 20 + static_cast<uint32_t>(k % 10) * 22;
  const uint32_t g = 20 + static_cast<uint32_t>((k / 10) % 5) * 50;
  return r << 16 | g << 8 | 128;
}

bool TESTcolourNear(uint32_t a, uint32_t b, int tolerance) {
  // The tolerance is inclusive and applies to each channel separately; the top byte is ignored.
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

std::vector<uint8_t> TESTencodeMovie(const TestMovieSpec& spec) {
  av_log_set_level(AV_LOG_QUIET);
  Sink sink;
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, "mpeg", nullptr) < 0) return {};
  // With the same flag on both encoders, this keeps build-dependent text out of the result.
  oc->flags |= AVFMT_FLAG_BITEXACT;
  AVCodecContext* vc = nullptr;
  AVCodecContext* ac = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  if (spec.video) {
    const AVCodec* codec = avcodec_find_encoder_by_name("mpeg1video");
    vs = avformat_new_stream(oc, nullptr);
    vc = avcodec_alloc_context3(codec);
    vc->width = spec.width;
    vc->height = spec.height;
    vc->time_base = {1, 25};
    vc->framerate = {25, 1};
    vc->pix_fmt = AV_PIX_FMT_YUV420P;
    vc->gop_size = spec.gop;
    // Without B-frames, packets leave the encoder in display order.
    vc->max_b_frames = 0;
    vc->thread_count = 1;
    vc->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // Quality is given in lambda units, hence the factor. Each frame carries the same value again
    // when it is sent.
    vc->global_quality = FF_QP2LAMBDA * spec.qscale;
    vc->bit_rate = 2000000;
    if (avcodec_open2(vc, codec, nullptr) < 0) return {};
    avcodec_parameters_from_context(vs->codecpar, vc);
    vs->time_base = vc->time_base;
  }
  if (spec.audio) {
    const AVCodec* codec = avcodec_find_encoder_by_name("mp2");
    as = avformat_new_stream(oc, nullptr);
    ac = avcodec_alloc_context3(codec);
    ac->sample_fmt = AV_SAMPLE_FMT_S16;
    ac->sample_rate = 44100;
    av_channel_layout_default(&ac->ch_layout, spec.channels);
    ac->bit_rate = 192000;
    ac->time_base = {1, 44100};
    ac->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(ac, codec, nullptr) < 0) return {};
    avcodec_parameters_from_context(as->codecpar, ac);
    as->time_base = ac->time_base;
  }
  auto* buffer = static_cast<uint8_t*>(av_malloc(4096));
  // The buffer must come from av_malloc because the I/O context may replace it; that is why the
  // clean-up frees oc->pb->buffer and not this pointer.
  oc->pb = avio_alloc_context(buffer, 4096, 1, &sink, nullptr, &writeSink, &seekSink);
  // Needs the streams configured and the output attached, and may change the streams' time bases,
  // so no packet can be written before it.
  bool ok = avformat_write_header(oc, nullptr) >= 0;

  AVFrame* frame = av_frame_alloc();
  std::vector<uint32_t> rgb(spec.picture ? static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) : 0);
  // A negative soundFrames means as long as the pictures: 50 frames give 88200 samples.
  const int64_t totalSamples =
      static_cast<int64_t>(spec.soundFrames < 0 ? spec.frames : spec.soundFrames) * 44100 / 25;
  const int64_t delay = static_cast<int64_t>(spec.soundDelayMs) * 44100 / 1000;
  int64_t samples = 0;
  for (int k = 0; ok && k < spec.frames; ++k) {
    if (vc) {
      // Drops this frame's hold on the previous buffer, which the encoder may still be using, and
      // resets its fields, so format and size are set anew each time.
      av_frame_unref(frame);
      frame->format = AV_PIX_FMT_YUV420P;
      frame->width = spec.width;
      frame->height = spec.height;
      ok = av_frame_get_buffer(frame, 0) >= 0;
      if (!ok) break;
      if (spec.picture) {
        spec.picture(k, rgb);
        fillPicture(frame, rgb);
      } else {
        fillFlat(frame, TESTmovieColour(k));
      }
      frame->pts = k;
      frame->quality = vc->global_quality;
      ok = drain(oc, vc, vs, frame);
    }
    // Sound up to the end of this picture's time; after the last picture the
    // rest of a late tone.
    const int64_t until = k + 1 == spec.frames ? INT64_MAX : static_cast<int64_t>(k + 1) * 44100 / 25;
    // Keeps sound and pictures close together in the file. A picture lasts 1764 samples, so with
    // 1152-sample frames the first picture is followed by two of them. The total is rounded up to
    // whole frames.
    while (ok && ac && delay + samples < until && samples < totalSamples) {
      av_frame_unref(frame);
      frame->format = AV_SAMPLE_FMT_S16;
      frame->sample_rate = 44100;
      av_channel_layout_copy(&frame->ch_layout, &ac->ch_layout);
      frame->nb_samples = ac->frame_size;
      ok = av_frame_get_buffer(frame, 0) >= 0;
      if (!ok) break;
      auto* pcm = reinterpret_cast<int16_t*>(frame->data[0]);
      if (spec.sound) spec.sound(samples, frame->nb_samples, pcm);
      for (int i = 0; !spec.sound && i < frame->nb_samples; ++i) {
        // Time counts from the start of the sound, not of the frame, so the tone runs on without a
        // jump at frame borders.
        const double t = static_cast<double>(samples + i) / 44100.0;
        const auto v = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * t));
        for (int c = 0; c < spec.channels; ++c) pcm[i * spec.channels + c] = v;
      }
      // A delay only shifts the timestamps; no silence is encoded ahead of the sound.
      frame->pts = delay + samples;
      samples += frame->nb_samples;
      ok = drain(oc, ac, as, frame);
    }
  }
  // Both encoders are emptied before the trailer, after which no packet may follow.
  if (ok && vc) ok = drain(oc, vc, vs, nullptr);
  if (ok && ac) ok = drain(oc, ac, as, nullptr);
  if (ok) ok = av_write_trailer(oc) >= 0;
  av_frame_free(&frame);
  avcodec_free_context(&vc);
  avcodec_free_context(&ac);
  // Pushes bytes still buffered into the sink, so it has to come before the buffer is freed.
  avio_flush(oc->pb);
  av_freep(&oc->pb->buffer);
  avio_context_free(&oc->pb);
  avformat_free_context(oc);
  // A failure in the encoding loop or while finishing gives an empty vector, never a partial
  // movie.
  if (!ok) return {};
  return sink.bytes;
}
