// movie/: movie slots, decoding over libav and delivery into cells' surfaces.
#include "platform/movie/decoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/files/fileio.h"

namespace {

constexpr const char* kFormats = "mpeg,mpegvideo,mp3";
constexpr const char* kCodecs = "mpeg1video,mp1,mp1float,mp2,mp2float,mp3,mp3float";
constexpr int kIoBuffer = 32768;
constexpr int64_t kProbeBytes = 1 << 20;
// Program streams announce their streams only by their packets, so a sound
// track that starts late is found only by reading that far; the probe's byte
// limit still bounds the reading.
constexpr int64_t kAnalyseSeconds = 15;
// Timestamp jumps beyond these (100 ns) are joins or damage, not timing.
constexpr int64_t kJumpBack = MovieUnitsPerSecond;
constexpr int64_t kJumpAhead = 2 * MovieUnitsPerSecond;
// Sound this near where the pending sound ends (100 ns) continues it.
constexpr int64_t kSoundSlack = 100000;
// A jump that lands this near the other stream's place follows that stream.
constexpr int64_t kNearOther = 2 * MovieUnitsPerSecond;
const AVRational kUnits = {1, static_cast<int>(MovieUnitsPerSecond)};

bool codecAllowed(const char* name) {
  if (!name) return false;
  const size_t n = std::strlen(name);
  const char* p = kCodecs;
  while (*p) {
    const char* e = std::strchr(p, ',');
    const size_t len = e ? static_cast<size_t>(e - p) : std::strlen(p);
    if (len == n && std::memcmp(p, name, n) == 0) return true;
    if (!e) break;
    p = e + 1;
  }
  return false;
}

// Where the bytes come from: a file-layer handle (bounded to its entry) or
// memory.
struct Input {
  FileHandle* file = nullptr;
  const uint8_t* data = nullptr;
  int64_t size = 0;
  int64_t pos = 0;
  ~Input() { FILEclose(file); }
};

int readInput(void* opaque, uint8_t* buf, int n) {
  Input* in = static_cast<Input*>(opaque);
  if (n <= 0 || in->pos >= in->size) return AVERROR_EOF;
  const int64_t take = std::min<int64_t>(n, in->size - in->pos);
  if (in->file) {
    if (!FILEread(in->file, static_cast<uint32_t>(in->pos), buf, static_cast<uint32_t>(take))) return AVERROR(EIO);
  } else {
    std::memcpy(buf, in->data + in->pos, static_cast<size_t>(take));
  }
  in->pos += take;
  return static_cast<int>(take);
}

int64_t seekInput(void* opaque, int64_t offset, int whence) {
  Input* in = static_cast<Input*>(opaque);
  int64_t to;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return in->size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = in->pos + offset; break;
    case SEEK_END: to = in->size + offset; break;
    default: return -1;
  }
  if (to < 0 || to > in->size) return -1;
  in->pos = to;
  return to;
}

}  // namespace

struct MovieSource::Impl {
  std::unique_ptr<Input> input;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  int videoIndex = -1, audioIndex = -1;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  // What `swr` was built for.
  AVChannelLayout swrLayout{};
  int swrFormat = -1, swrRate = 0;
  int outRate = 0;
  int64_t start = 0;  // 100 ns units of the first timestamp
  // Per stream: the last position (a picture's start, the end of a sound
  // frame) and what is added to its timestamps to keep them continuous.
  struct Track {
    int64_t last = 0, shift = 0;
    bool seen = false;
  } videoTrack, audioTrack;
  int64_t largestPicture = 0;
  // After a seek: output before these positions is dropped.
  int64_t skipVideo = -1, skipAudio = -1;
  bool ended = false;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;

  ~Impl() {
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    if (format) avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    sws_freeContext(sws);
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }

  // A timestamp that jumps back or far ahead comes from clips joined end to
  // end or from damage. Where it lands near the other stream it follows that
  // stream's timeline (a damaged first timestamp, the second of two joined
  // streams); otherwise the stream goes on `step` after where it was.
  static int64_t follow(Track& t, const Track& other, int64_t raw, int64_t step) {
    int64_t pos = raw + t.shift;
    if (t.seen && (pos < t.last - kJumpBack || pos > t.last + kJumpAhead)) {
      const int64_t there = raw + other.shift - other.last;
      if (other.seen && there >= -kNearOther && there <= kNearOther) t.shift = other.shift;
      else t.shift += t.last + step - pos;
      pos = raw + t.shift;
    }
    return pos;
  }

  int64_t toUnits(int64_t ts, AVRational tb) const {
    if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return av_rescale_q(ts, tb, kUnits) - start;
  }
};

MovieSource::MovieSource() : impl_(std::make_unique<Impl>()) {
  // Damaged movies are expected input; the libraries' own chatter is not wanted.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

MovieSource::~MovieSource() { clearOutput(); }

void MovieSource::freePicture(MoviePicture& p) { av_frame_free(&p.frame); }

void MovieSource::clearOutput() {
  for (auto& p : pictures) freePicture(p);
  pictures.clear();
  audio.clear();
}

bool MovieSource::openFile(FileHandle* handle) {
  auto in = std::make_unique<Input>();
  in->file = handle;
  if (!handle) return false;
  in->size = handle->size;
  impl_->input = std::move(in);
  return openWith(impl_->input.get());
}

bool MovieSource::openMemory(const uint8_t* data, size_t size) {
  if (!data && size) return false;
  auto in = std::make_unique<Input>();
  in->data = data;
  in->size = static_cast<int64_t>(size);
  impl_->input = std::move(in);
  return openWith(impl_->input.get());
}

bool MovieSource::openWith(void* opaque) {
  Impl& m = *impl_;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  if (!buffer) return false;
  m.io = avio_alloc_context(buffer, kIoBuffer, 0, opaque, &readInput, nullptr, &seekInput);
  if (!m.io) {
    av_free(buffer);
    return false;
  }
  m.format = avformat_alloc_context();
  if (!m.format) return false;
  m.format->pb = m.io;
  m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  m.format->probesize = kProbeBytes;
  m.format->max_analyze_duration = kAnalyseSeconds * AV_TIME_BASE;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kFormats, 0);
  av_dict_set(&options, "codec_whitelist", kCodecs, 0);
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  const int opened = avformat_open_input(&m.format, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return false;  // the format context is freed by the failure
  if (avformat_find_stream_info(m.format, nullptr) < 0) return false;
  m.start = m.format->start_time == AV_NOPTS_VALUE ? 0 : av_rescale_q(m.format->start_time, AV_TIME_BASE_Q, kUnits);

  const int v = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (v >= 0) {
    const AVCodecParameters* par = m.format->streams[v]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (codec && codecAllowed(codec->name) && par->width > 0 && par->height > 0 &&
        par->width <= MovieMaxPictureSide && par->height <= MovieMaxPictureSide) {
      m.video = avcodec_alloc_context3(codec);
      if (!m.video || avcodec_parameters_to_context(m.video, par) < 0) return false;
      m.video->max_pixels = static_cast<int64_t>(MovieMaxPictureSide) * MovieMaxPictureSide;
      m.video->thread_count = 1;
      if (avcodec_open2(m.video, codec, nullptr) < 0) {
        avcodec_free_context(&m.video);
      } else {
        m.videoIndex = v;
      }
    }
  }
  m.audioIndex = av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (m.audioIndex < 0) {
    // A track seen too briefly to have its parameters measured: its codec is
    // enough, the decoder reads the rest from the bitstream.
    for (unsigned i = 0; i < m.format->nb_streams && m.audioIndex < 0; ++i)
      if (m.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
          m.format->streams[i]->codecpar->codec_id != AV_CODEC_ID_NONE)
        m.audioIndex = static_cast<int>(i);
  }
  if (m.audioIndex >= 0) {
    const AVCodec* codec = avcodec_find_decoder(m.format->streams[m.audioIndex]->codecpar->codec_id);
    if (!codec || !codecAllowed(codec->name)) m.audioIndex = -1;
  }
  for (unsigned i = 0; i < m.format->nb_streams; ++i)
    if (static_cast<int>(i) != m.videoIndex && static_cast<int>(i) != m.audioIndex)
      m.format->streams[i]->discard = AVDISCARD_ALL;
  if (m.videoIndex < 0 && m.audioIndex < 0) return false;
  m.packet = av_packet_alloc();
  m.frame = av_frame_alloc();
  return m.packet && m.frame;
}

bool MovieSource::hasVideo() const { return impl_->video != nullptr; }
bool MovieSource::hasAudio() const { return impl_->audioIndex >= 0; }
int MovieSource::videoWidth() const { return impl_->video ? impl_->video->width : 0; }
int MovieSource::videoHeight() const { return impl_->video ? impl_->video->height : 0; }
bool MovieSource::audioEnabled() const { return impl_->sound != nullptr; }
int64_t MovieSource::largestPicture() const { return impl_->largestPicture; }

namespace {

int64_t frameBytes(const AVFrame* f) {
  int64_t n = 0;
  for (const AVBufferRef* b : f->buf)
    if (b) n += static_cast<int64_t>(b->size);
  for (int i = 0; i < f->nb_extended_buf; ++i) n += static_cast<int64_t>(f->extended_buf[i]->size);
  return n;
}

}  // namespace

int64_t MovieSource::queuedBytes() const {
  int64_t n = static_cast<int64_t>(audio.size() * sizeof(int16_t));
  for (const auto& p : pictures) n += frameBytes(p.frame);
  return n;
}

void MovieSource::dropAudio(size_t frames) {
  frames = std::min(frames, audio.size() / 2);
  audio.erase(audio.begin(), audio.begin() + static_cast<long>(frames * 2));
  if (impl_->outRate > 0) audioPosition += av_rescale(static_cast<int64_t>(frames), MovieUnitsPerSecond, impl_->outRate);
}
bool MovieSource::atEnd() const { return impl_->ended; }

bool MovieSource::enableAudio(int rate) {
  Impl& m = *impl_;
  if (m.audioIndex < 0 || rate < 1000 || rate > 192000) return false;
  if (m.sound) return audioEnabled();
  const AVCodecParameters* par = m.format->streams[m.audioIndex]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return false;
  m.sound = avcodec_alloc_context3(codec);
  if (!m.sound || avcodec_parameters_to_context(m.sound, par) < 0 || avcodec_open2(m.sound, codec, nullptr) < 0) {
    avcodec_free_context(&m.sound);
    return false;
  }
  m.outRate = rate;
  return true;
}

namespace {

// Receives every frame a decoder has ready; calls `take` for each.
template <class Take>
void drainFrames(AVCodecContext* ctx, AVFrame* frame, Take take) {
  while (avcodec_receive_frame(ctx, frame) == 0) {
    take(frame);
    av_frame_unref(frame);
  }
}

}  // namespace

bool MovieSource::readMore() {
  Impl& m = *impl_;
  if (m.ended) return false;
  const AVRational videoTb = m.videoIndex >= 0 ? m.format->streams[m.videoIndex]->time_base : AVRational{1, 1};
  const AVRational audioTb = m.audioIndex >= 0 ? m.format->streams[m.audioIndex]->time_base : AVRational{1, 1};

  auto takePicture = [&](AVFrame* f) {
    if (f->width <= 0 || f->height <= 0 || f->width > MovieMaxPictureSide || f->height > MovieMaxPictureSide) return;
    const AVRational rate = m.video->framerate.num > 0 ? m.video->framerate : AVRational{25, 1};
    const int64_t step = av_rescale_q(1, av_inv_q(rate), kUnits);
    int64_t pos = m.toUnits(f->best_effort_timestamp, videoTb);
    pos = pos == AV_NOPTS_VALUE ? m.videoTrack.last + step : Impl::follow(m.videoTrack, m.audioTrack, pos, step);
    m.videoTrack.last = pos;
    m.videoTrack.seen = true;
    if (m.skipVideo >= 0) {
      if (pos <= m.skipVideo) {
        // Keep only the newest picture at or before the target.
        for (auto& p : pictures) freePicture(p);
        pictures.clear();
      } else {
        m.skipVideo = -1;
      }
    }
    MoviePicture p;
    p.frame = av_frame_clone(f);
    p.position = pos;
    if (!p.frame) return;
    m.largestPicture = std::max(m.largestPicture, frameBytes(p.frame));
    pictures.push_back(p);
  };

  std::vector<int16_t> out;
  // Converts `count` samples into `out`; false when nothing came out.
  auto convert = [&](const uint8_t** in, int count) {
    const int room = swr_get_out_samples(m.swr, count);
    if (room <= 0 || room > 1 << 20) return false;
    out.resize(static_cast<size_t>(room) * 2);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int got = swr_convert(m.swr, planes, room, in, count);
    if (got <= 0) return false;
    out.resize(static_cast<size_t>(got) * 2);
    return true;
  };

  auto takeSound = [&](AVFrame* f) {
    const int channels = f->ch_layout.nb_channels;
    if (f->nb_samples <= 0 || channels <= 0 || channels > 8 || f->sample_rate < 1000 || f->sample_rate > 192000 ||
        !f->extended_data)
      return;
    for (int c = 0; c < (av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format)) ? channels : 1); ++c)
      if (!f->extended_data[c]) return;
    // The stream may change its layout, format or rate at any frame (joined
    // clips): the resampler must match the frame it is given. The few
    // samples the old one still holds are let go.
    if (m.swr && (m.swrFormat != f->format || m.swrRate != f->sample_rate ||
                  av_channel_layout_compare(&m.swrLayout, &f->ch_layout) != 0))
      swr_free(&m.swr);
    if (!m.swr) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&m.swr, &stereo, AV_SAMPLE_FMT_S16, m.outRate, &f->ch_layout,
                              static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
          swr_init(m.swr) < 0 || av_channel_layout_copy(&m.swrLayout, &f->ch_layout) < 0) {
        swr_free(&m.swr);
        return;  // this frame is lost; the next one tries again
      }
      m.swrFormat = f->format;
      m.swrRate = f->sample_rate;
    }
    const int64_t length = av_rescale(f->nb_samples, MovieUnitsPerSecond, f->sample_rate);
    int64_t pos = m.toUnits(f->best_effort_timestamp, audioTb);
    pos = pos == AV_NOPTS_VALUE ? m.audioTrack.last : Impl::follow(m.audioTrack, m.videoTrack, pos, 0);
    m.audioTrack.last = pos + length;
    m.audioTrack.seen = true;
    if (!convert(const_cast<const uint8_t**>(f->extended_data), f->nb_samples)) return;
    const size_t got = out.size() / 2;
    size_t first = 0;
    if (m.skipAudio >= 0) {
      if (pos < m.skipAudio) {
        const int64_t cut = av_rescale(m.skipAudio - pos, m.outRate, MovieUnitsPerSecond);
        if (cut >= static_cast<int64_t>(got)) return;
        first = static_cast<size_t>(cut);
        pos = m.skipAudio;
      }
      m.skipAudio = -1;
    }
    if (!audio.empty()) {
      // Pending sound is one run from audioPosition: a gap after it becomes
      // silence, sound placed before its end replaces it.
      const int64_t gap = pos - (audioPosition + av_rescale(static_cast<int64_t>(audio.size() / 2),
                                                              MovieUnitsPerSecond, m.outRate));
      if (gap < -kSoundSlack) audio.clear();
      else if (gap > kSoundSlack)
        audio.resize(audio.size() + static_cast<size_t>(av_rescale(std::min(gap, kJumpAhead), m.outRate,
                                                                   MovieUnitsPerSecond)) * 2, 0);
    }
    if (audio.empty()) audioPosition = pos;
    audio.insert(audio.end(), out.begin() + static_cast<long>(first * 2), out.end());
  };

  const int r = av_read_frame(m.format, m.packet);
  if (r < 0) {
    // The end, or a part that cannot be read: drain what the decoders hold.
    m.ended = true;
    if (m.video && avcodec_send_packet(m.video, nullptr) == 0) drainFrames(m.video, m.frame, takePicture);
    if (m.sound && avcodec_send_packet(m.sound, nullptr) == 0) drainFrames(m.sound, m.frame, takeSound);
    return false;
  }
  if (m.packet->stream_index == m.videoIndex && m.video) {
    if (avcodec_send_packet(m.video, m.packet) == 0) drainFrames(m.video, m.frame, takePicture);
  } else if (m.packet->stream_index == m.audioIndex && m.sound) {
    if (avcodec_send_packet(m.sound, m.packet) == 0) drainFrames(m.sound, m.frame, takeSound);
  }
  av_packet_unref(m.packet);
  return true;
}

bool MovieSource::seek(int64_t position) {
  Impl& m = *impl_;
  if (!m.format) return false;
  if (position < 0) position = 0;
  clearOutput();
  const int64_t target = av_rescale_q(position + m.start, kUnits, AV_TIME_BASE_Q);
  bool ok = avformat_seek_file(m.format, -1, INT64_MIN, target, target, 0) >= 0;
  if (!ok && position == 0) ok = avio_seek(m.format->pb, 0, SEEK_SET) >= 0 && avformat_flush(m.format) >= 0;
  if (!ok) return false;
  if (m.video) avcodec_flush_buffers(m.video);
  if (m.sound) avcodec_flush_buffers(m.sound);
  swr_free(&m.swr);  // rebuilt from the next frame, with nothing buffered
  m.ended = false;
  m.skipVideo = m.skipAudio = position;
  m.videoTrack = m.audioTrack = {};
  m.videoTrack.last = m.audioTrack.last = position;
  return true;
}

bool MovieSource::scale(const AVFrame* f, uint32_t* out, int width, int height) {
  Impl& m = *impl_;
  if (!f || !out || width <= 0 || height <= 0) return false;
  m.sws = sws_getCachedContext(m.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), width, height,
                               AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m.sws) return false;
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  return sws_scale(m.sws, f->data, f->linesize, 0, f->height, planes, strides) > 0;
}
