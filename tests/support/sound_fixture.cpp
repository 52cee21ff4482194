/*
 * Makes WAV and Ogg Vorbis data in memory and decodes Vorbis back to samples, without touching the
 * disk. TESTwavFile joins a format body and a data chunk through TESTwavImage, which writes
 * whatever chunks it is given. TESToggEncode pushes PCM through the encoder's block, packet and
 * page stages and collects the pages. TESToggDecode reads such an image back through callbacks
 * over a byte vector.
 */
#include "support/sound_fixture.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host/audio.h"
#include "platform/sound/sound.h"

namespace {
// Writes the low byte first whatever the host's byte order, and drops bits above 16: 0x1234
// becomes 34 12.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
}  // namespace

std::vector<uint8_t> TESTwavImage(const std::vector<WavChunk>& chunks) {
  std::vector<uint8_t> body;
  for (const auto& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    // A sizeField of 0 or more is written as it stands, even when it disagrees with the body, so a
    // test can make a header that lies. The body is still written whole.
    put32(body, c.sizeField >= 0 ? static_cast<uint32_t>(c.sizeField) : static_cast<uint32_t>(c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts all that follows it, so 4 is added for "WAVE". TESTwavFile with 100 data
  // bytes gives 4 + 26 + 108 = 138.
  put32(out, static_cast<uint32_t>(body.size() + 4));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> TESTfmtBody(int channels, int bits, uint32_t rate, bool withExtra, int blockAlign) {
  // Any value from 0 up replaces the computed alignment and also changes the byte rate below. By
  // default 16-bit stereo gives 2 * 16 / 8 = 4, and at 44100 Hz a byte rate of 176400.
  const int ba = blockAlign >= 0 ? blockAlign : channels * bits / 8;
  std::vector<uint8_t> v;
  // Format tag 1 is plain PCM.
  put16(v, 1);
  put16(v, static_cast<uint32_t>(channels));
  put32(v, rate);
  put32(v, rate * static_cast<uint32_t>(ba));
  put16(v, static_cast<uint32_t>(ba));
  put16(v, static_cast<uint32_t>(bits));
  if (withExtra) put16(v, 0);
  return v;
}

std::vector<uint8_t> TESTwavFile(int channels, int bits, uint32_t rate, const std::vector<uint8_t>& data) {
  return TESTwavImage({{"fmt ", TESTfmtBody(channels, bits, rate)}, {"data", data}});
}

std::vector<uint8_t> TESTpcmBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> v;
  v.reserve(samples.size() * 2);
  for (int16_t s : samples) put16(v, static_cast<uint16_t>(s));
  return v;
}

// The level rises by 800 every 4410 frames, from 2000 to 9200, and starts again after 44100
// frames. Each channel is shifted by c radians, so that swapped channels can be told apart.
std::vector<int16_t> TESTrampPcm(int frames, int channels) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      // A 1 kHz tone whose level counts up slowly.
      const double level = 2000.0 + 8000.0 * ((i / 4410) % 10) / 10.0;
      v[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(level * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0 + c));
    }
  return v;
}

std::vector<uint8_t> TESToggEncode(const std::vector<int16_t>& pcm, int channels, int rate, int serial,
                                   const std::vector<std::string>& comments) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Fails for settings the encoder does not support. Only the info struct exists by then, so it
  // alone is cleared.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const std::string& c : comments) vorbis_comment_add(&vc, c.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  std::vector<uint8_t> out;
  auto emit = [&](const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet h, hc, hcode;
  // The three header packets must come first in the stream. They are flushed to pages of their
  // own, because Vorbis audio has to begin on a fresh page.
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) emit(og);
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // Feeds at most 4096 frames a turn: 10000 frames go in as 4096, 4096 and 1808, and the next
    // turn's 0 tells the encoder that the input has ended.
    const size_t n = std::min<size_t>(4096, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buf[c][i] = pcm[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // The encoder works in blocks of its own size, so one write may yield no block or several;
    // each is drained before more input goes in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          emit(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // The empty write is made once. If no page marked as the last came out, the remaining data is
    // flushed and the loop ends here.
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &og)) emit(og);
      eos = true;
    }
  }
  // The info struct goes last, since the encoder state was set up from it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

namespace {
// Borrows the vector, which must outlive the decoder; pos is a byte offset that stays between 0
// and the size.
struct MemSource {
  const std::vector<uint8_t>* data;
  size_t pos;
};
// Cuts a read at the end of the data, so a read at the end returns 0, which vorbisfile takes as
// end of file.
size_t memRead(void* p, size_t s, size_t n, void* src) {
  auto* m = static_cast<MemSource*>(src);
  const size_t k = std::min(s * n, m->data->size() - m->pos);
  std::memcpy(p, m->data->data() + m->pos, k);
  m->pos += k;
  return k;
}
// A target outside the data fails and leaves the position alone; the end itself is allowed, as
// vorbisfile seeks there to learn the length.
int memSeek(void* src, ogg_int64_t off, int whence) {
  auto* m = static_cast<MemSource*>(src);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->data->size());
  int64_t p = base + off;
  if (p < 0 || p > static_cast<int64_t>(m->data->size())) return -1;
  m->pos = static_cast<size_t>(p);
  return 0;
}
long memTell(void* src) { return static_cast<long>(static_cast<MemSource*>(src)->pos); }
}  // namespace

std::vector<int16_t> TESToggDecode(const std::vector<uint8_t>& ogg, int* channels) {
  MemSource src{&ogg, 0};
  OggVorbis_File vf;
  // There is no close callback, because the caller owns the bytes.
  ov_callbacks cb = {memRead, memSeek, nullptr, memTell};
  if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) < 0) return {};
  if (channels) *channels = ov_info(&vf, -1)->channels;
  std::vector<int16_t> out;
  char buf[8192];
  int section;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. The result counts bytes over all channels,
    // so 4096 means 2048 values; 0 is the end, and a negative result is a gap or damaged data that
    // is skipped.
    long r = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    if (r == 0) break;
    if (r < 0) continue;
    const size_t k = static_cast<size_t>(r) / 2;
    const size_t at = out.size();
    out.resize(at + k);
    std::memcpy(out.data() + at, buf, k * 2);
  }
  ov_clear(&vf);
  return out;
}

