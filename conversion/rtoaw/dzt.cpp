/*
 * Parses and checks a GSSI DZT header from a byte buffer, decodes single samples from it, and
 * writes each channel as comma-separated text, one line per sample. The DztHeader that
 * ReadDztHeader returns drives everything else: its offset, sizes and count of whole scans bound
 * every byte read. DztSample, AppendDztLine and DztColumnsText do no checks of their own, so they
 * must only get a header checked against those same bytes. ConvertDzt checks every output name,
 * streams the lines into one AtomicFile per channel, and gives them their names only once every
 * file is complete.
 */
#include "conversion/rtoaw/dzt.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

#include "common/bytes.hpp"
#include "common/files.hpp"
#include "common/numtext.hpp"
#include "conversion/shell/move_together.hpp"

namespace keld::rtoaw {

Result<DztHeader> ReadDztHeader(std::span<const uint8_t> b, int64_t length) {
  using R = Result<DztHeader>;
  // A negative length means the buffer is the whole file.
  if (length < 0) length = static_cast<int64_t>(b.size());
  // Both the buffer and the file must hold the full 1024-byte header, since the fields below are
  // read from it without further bounds checks.
  if (b.size() < 1024 || length < 1024)
    return R::failure("too short for a DZT file (" + std::to_string(length) + " bytes, the header alone is 1024)");
  DztHeader h;
  const int data = get_u16le(&b[2]);
  h.samples = get_u16le(&b[4]);
  h.bits = get_u16le(&b[6]);
  h.scans_per_second = get_f32le(&b[10]);
  h.scans_per_meter = get_f32le(&b[14]);
  h.range_ns = get_f32le(&b[26]);
  h.channels = get_u16le(&b[52]);
  // The antenna name is at most 14 bytes long and ends at the first zero byte.
  for (int i = 98; i < 98 + 14 && b[static_cast<size_t>(i)] != 0; ++i) h.antenna += static_cast<char>(b[static_cast<size_t>(i)]);
  if (h.bits != 8 && h.bits != 16 && h.bits != 32)
    return R::failure("not a DZT file this converter reads: " + std::to_string(h.bits) + " bits per sample");
  if (h.samples < 1) return R::failure("the DZT header gives no sample per scan");
  if (h.channels < 1 || h.channels > 16)
    return R::failure("the DZT header gives " + std::to_string(h.channels) + " channels");
  // A damaged header gives values no scan has: the range gives the sample
  // interval, and neither it nor the scan rates may be nan, infinite or
  // negative (a profile recorded in time has no scans per metre: 0).
  for (auto [v, before, after, zero] : {std::tuple{h.range_ns, "a time range of ", " ns", false},
                                        {h.scans_per_second, "", " scans per second", true},
                                        {h.scans_per_meter, "", " scans per metre", true}})
    if (!std::isfinite(v) || v < 0 || (v == 0 && !zero))
      return R::failure("the DZT header gives " + (before + CStrSingle(static_cast<float>(v))) + after +
                        ", where a number " + (zero ? "of 0 or more" : "above 0") + " is needed");
  // A value below 1024 counts 1024-byte blocks; a larger one is bytes per channel. For example, 2
  // channels give 2048 from a value of 2 (2 × 1024) or of 1024 (1024 × 2).
  h.data_offset = data < 1024 ? static_cast<int64_t>(data) * 1024 : static_cast<int64_t>(data) * h.channels;
  // An offset of 0, from a size field of 0, is refused here.
  if (h.data_offset < 128)
    return R::failure("the DZT header puts the data at byte " + std::to_string(h.data_offset) +
                      ", inside the header's first 128 bytes");
  if (h.data_offset > length)
    return R::failure("the DZT header puts the data at byte " + std::to_string(h.data_offset) +
                      ", outside the file of " + std::to_string(length) + " bytes");
  // Example with 2 channels of 4 16-bit samples: scan_bytes is 16. With 45 data bytes this gives
  // scans 2 and cut_bytes 13. scan_bytes cannot be 0, because samples, bits and channels were all
  // checked above.
  const int64_t data_bytes = length - h.data_offset;
  h.scans = data_bytes / h.scan_bytes();
  h.cut_bytes = data_bytes % h.scan_bytes();
  if (h.scans < 1) return R::failure("the DZT file holds no whole scan");
  return h;
}

Result<DztHeader> ReadDztHeaderOf(const std::string& in) {
  auto front = ReadFront(in, 1024);
  if (!front) return Result<DztHeader>::failure(front.error());
  auto h = ReadDztHeader(front->bytes, front->size);
  if (!h) return Result<DztHeader>::failure(in + ": " + h.error());
  return h;
}

// The scans of each channel follow one another, scan by scan. For 16 bits, 2 channels, 4 samples
// and offset 2048, channel 1, scan 2, sample 3 is at 2048 + ((2×2+1)×4+3)×2 = 2094. Nothing is
// bounds-checked, so the indices must lie within the header's counts.
int64_t DztSample(std::span<const uint8_t> b, const DztHeader& h, int channel, int64_t scan, int i) {
  const int width = h.bits / 8;
  const int64_t at = h.data_offset + ((scan * h.channels + channel) * h.samples + i) * width;
  const uint8_t* p = b.data() + at;
  switch (h.bits) {
    // 8- and 16-bit samples are unsigned with zero at the middle of their
    // range; 32-bit samples are stored signed.
    case 8: return static_cast<int64_t>(p[0]) - 128;
    // For example, bytes 2C 7F read as 32556, which gives −212.
    case 16: return static_cast<int64_t>(get_u16le(p)) - 32768;
    default: return get_i32le(p);
  }
}

void AppendDztLine(std::span<const uint8_t> b, const DztHeader& h, int channel, int i, std::string& out) {
  // Holds any int64 as text, which is at most 20 characters.
  char num[24];
  for (int64_t s = 0; s < h.scans; ++s) {
    // The comma goes between columns, so there is none after the last scan.
    if (s) out += ',';
    auto r = std::to_chars(num, num + sizeof num, DztSample(b, h, channel, s, i));
    out.append(num, r.ptr);
  }
  out += '\n';
}

std::string DztColumnsText(std::span<const uint8_t> b, const DztHeader& h, int channel) {
  std::string out;
  // Reserves room for about 7 characters per value.
  out.reserve(static_cast<size_t>(h.scans * h.samples * 7));
  for (int i = 0; i < h.samples; ++i) AppendDztLine(b, h, channel, i, out);
  return out;
}

std::string ChannelFileName(const std::string& name, int channel, int channels) {
  // A single channel, or a count of 0, keeps the name unchanged.
  if (channels <= 1) return name;
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of('/');
  // A dot inside a folder name is not an extension: "/a.b/line" becomes "/a.b/line_ch1".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
  return name.substr(0, dot) + "_ch" + std::to_string(channel + 1) + name.substr(dot);
}

std::vector<std::string> ChannelFileNames(const std::string& name, int channels) {
  std::vector<std::string> names;
  // At least one name is returned, even when channels is 0.
  for (int c = 0; c < std::max(channels, 1); ++c) names.push_back(ChannelFileName(name, c, channels));
  return names;
}

std::string ReplaceQuestion(const std::vector<std::string>& names) {
  std::vector<std::string> there;
  for (const std::string& n : names)
    if (Existe_file(n)) there.push_back(n);
  // When no file exists, the text stays empty and the result is "".
  if (there.size() == 1) return there.front() + " already exists. Replace it?";
  std::string text;
  for (const std::string& n : there) text += n + "\n";
  return text.empty() ? "" : text + "already exist. Replace them?";
}

std::string StoppedDztText(const std::vector<std::string>& names) {
  std::string text = "Conversion stopped: ";
  // The names are separated by newlines, with no separator before the first.
  for (size_t i = 0; i < names.size(); ++i) text += (i ? "\n" : "") + OutputLeft(names[i]);
  return text;
}

std::string DescribeDzt(const DztHeader& h) {
  char text[400];
  std::snprintf(text, sizeof text,
                "%lld traces of %d samples per trace (%d bits), %d channel(s)\n"
                "Range %.6g ns, sample interval %.6g ns\n"
                "%.6g scans per second, %.6g scans per metre, antenna %s",
                static_cast<long long>(h.scans), h.samples, h.bits, h.channels, h.range_ns, h.interval_ns(),
                h.scans_per_second, h.scans_per_meter, h.antenna.c_str());
  return text;
}

std::string DztCutText(const std::string& in, const DztHeader& h) {
  if (h.cut_bytes == 0) return "";
  // Adding 1 gives the 1-based number of the cut scan, which follows the last whole one.
  return in + ": scan " + std::to_string(h.scans + 1) + " left out, cut after " + std::to_string(h.cut_bytes) +
         " of its " + std::to_string(h.scan_bytes()) + " bytes";
}

Status CheckChannelFiles(const std::string& in, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    // Each name is checked against the input and against every earlier name, so a duplicate or a
    // link between two names is caught before MayReplace is asked.
    if (SameFile(in, names[i])) return Status::failure("Same Input / Output");
    for (size_t j = 0; j < i; ++j)
      if (SameFile(names[j], names[i]))
        return Status::failure(names[j] + " and " + names[i] + " are one file: each channel needs its own");
    if (Status may = MayReplace(names[i]); !may) return may;
  }
  return Status::good();
}

Result<std::vector<std::string>> ConvertDzt(const std::string& in, const std::string& out, DztHeader* header,
                                            const DztGoOn& go_on) {
  using R = Result<std::vector<std::string>>;
  // This is checked before the file is read; the channel names are checked again later by
  // CheckChannelFiles.
  if (SameFile(in, out)) return R::failure("Same Input / Output");
  // The whole file is held in memory, and the header is checked against its real size.
  auto bytes = ReadWholeFile(in);
  if (!bytes) return R::failure(bytes.error());
  auto h = ReadDztHeader(*bytes);
  if (!h) return R::failure(in + ": " + h.error());
  // The header is handed out before the names are checked, so the caller has it even if the
  // conversion then fails.
  if (header) *header = *h;
  const std::vector<std::string> names = ChannelFileNames(out, h->channels);
  if (Status names_ok = CheckChannelFiles(in, names); !names_ok) return R::failure(names_ok.error);
  std::vector<std::unique_ptr<AtomicFile>> files;
  for (const std::string& n : names) {
    files.push_back(std::make_unique<AtomicFile>(n));
    if (!files.back()->is_open()) return R::failure(CannotWrite(n, files.back()->error()));
    files.back()->useLargeBuffer();
  }
  // One line (a sample of every scan) at a time: the text of a long profile
  // is never held whole, and the window answers between lines.
  const int64_t all = static_cast<int64_t>(h->samples) * h->channels;
  std::string line;
  for (size_t c = 0; c < files.size(); ++c)
    for (int i = 0; i < h->samples; ++i) {
      line.clear();
      AppendDztLine(*bytes, *h, static_cast<int>(c), i, line);
      if (!files[c]->write(line)) return R::failure(CannotWrite(names[c], files[c]->error()));
      if (go_on && !go_on(static_cast<int64_t>(c) * h->samples + i + 1, all))
        return R::failure(StoppedDztText(names));
    }
  // A single file is committed straight to its name.
  if (files.size() == 1) {
    if (!files[0]->commit()) return R::failure(CannotWrite(names[0], files[0]->error()));
    return names;
  }
  // Several files take their names together, each whole under a name of its
  // own first: a failure on the last puts every old one back.
  std::vector<conversion::Move> moves;
  // Removes every file already committed beside its name; these are whole, but none has taken its
  // name yet.
  const auto drop = [&](const std::string& why) {
    for (const conversion::Move& m : moves) RemoveTemporary(m.from);
    return R::failure(why);
  };
  for (size_t c = 0; c < files.size(); ++c) {
    // Finishes the file under a temporary name next to its target and returns that name.
    auto beside = files[c]->commit_beside();
    if (!beside) return drop(CannotWrite(names[c], beside.error()));
    moves.push_back({*beside, names[c]});
  }
  // Every file takes its name in one step; MoveTogether's message gets "Cannot write " put in
  // front of it.
  if (Status moved = conversion::MoveTogether(moves); !moved) return R::failure("Cannot write " + moved.error);
  return names;
}

}  // namespace keld::rtoaw
