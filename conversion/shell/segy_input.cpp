#include "conversion/shell/segy_input.hpp"

#include <cstdio>
#include <vector>

#include "common/files.hpp"
#include "sutools/segy/layout.hpp"

namespace keld::conversion {

namespace {

// An open SEG-Y file read at offsets, for the layout reader.
struct SegyFile {
  explicit SegyFile(const std::string& path) : size(FileLength(path)) {
    if (size) f = std::fopen(path.c_str(), "rb");
  }
  ~SegyFile() {
    if (f) std::fclose(f);
  }
  SegyFile(const SegyFile&) = delete;
  SegyFile& operator=(const SegyFile&) = delete;
  segy::ReadAt reader() {
    return [this](int64_t at, int64_t n) {
      std::vector<uint8_t> b(static_cast<size_t>(n));
      if (fseeko(f, static_cast<off_t>(at), SEEK_SET) != 0) return std::vector<uint8_t>{};
      b.resize(std::fread(b.data(), 1, b.size(), f));
      return b;
    };
  }
  std::optional<int64_t> size;
  std::FILE* f = nullptr;
};

}  // namespace

Result<SegyTraceCount> CountSegyTraces(const std::string& path, int endian, int ns, bool over) {
  SegyFile file(path);
  if (!file.f) return Result<SegyTraceCount>::failure("cannot read " + path);
  segy::LayoutOptions o;
  if (endian == 0 || endian == 1) o.order = endian == 1 ? segy::ByteOrder::Little : segy::ByteOrder::Big;
  o.ns = ns > 0 ? ns : 0;
  o.over = over;
  auto L = segy::ReadSegyLayout(file.reader(), *file.size, o);
  if (!L) return Result<SegyTraceCount>::failure(L.error());
  return SegyTraceCount{L->traces, L->trailing_bytes > 0};
}

SegyInput DetectSegyInput(const std::string& path) {
  SegyInput in;
  SegyFile file(path);
  if (!file.f) {
    in.why = "cannot read " + path;
    return in;
  }
  auto read_at = file.reader();
  auto L = segy::ReadSegyLayout(read_at, *file.size, {});
  if (L) {
    in.usable = true;
    in.little = L->order == segy::ByteOrder::Little;
    in.ns = L->ns;
    in.dt = L->dt;
    in.format = L->binary.format;
    in.traces = L->traces;
    in.cut = L->trailing_bytes > 0;
  } else {
    in.why = L.error();
    in.damaged = in.why.starts_with(segy::kDamagedFile);
    // The layout reader's refusal of a file that holds no whole trace of its
    // headers' ns; a file with no room after its reel header for a trace
    // header and one sample holds none of any ns.
    in.no_trace = in.why.starts_with("no whole trace: ") || *file.size <= segy::kReelBytes + segy::kTraceHeaderBytes;
    // What the headers say all the same, in the order that looks likeliest.
    auto reel = read_at(0, segy::kReelBytes + segy::kTraceHeaderBytes);
    if (reel.size() == static_cast<size_t>(segy::kReelBytes + segy::kTraceHeaderBytes)) {
      auto order = segy::DetectByteOrder(reel.data(), *file.size, reel.data() + segy::kReelBytes);
      if (order) {
        in.little = *order == segy::ByteOrder::Little;
        in.ns = segy::GetU16(reel.data() + segy::kReelBytes + segy::kTrNs, *order);
        in.dt = segy::GetU16(reel.data() + segy::kReelBytes + segy::kTrDt, *order);
      }
    }
  }
  return in;
}

std::string FirstWithTraces(const std::vector<std::string>& paths) {
  for (const auto& p : paths)
    if (!DetectSegyInput(p).no_trace) return p;
  return paths.empty() ? std::string() : paths.front();
}

std::optional<SegyShape> ReadSegyShape(const std::string& path, int endian) {
  SegyFile file(path);
  if (!file.f) return std::nullopt;
  auto read_at = file.reader();
  auto reel = read_at(0, segy::kReelBytes + segy::kTraceHeaderBytes);
  if (reel.size() != static_cast<size_t>(segy::kReelBytes + segy::kTraceHeaderBytes)) return std::nullopt;
  segy::LayoutOptions o;
  o.order = endian == 0   ? segy::ByteOrder::Big
            : endian == 1 ? segy::ByteOrder::Little
                          : *segy::DetectByteOrder(reel.data(), *file.size, reel.data() + segy::kReelBytes);
  o.over = true;  // the shape does not hang on the format code
  const segy::BinaryHeader bin = segy::ReadBinaryHeader(reel.data() + segy::kTextBytes, *o.order);
  // The first trace header lies after the extended text headers, where the
  // layout finds them; else right after the reel header.
  std::vector<uint8_t> th(reel.begin() + segy::kReelBytes, reel.end());
  if (auto L = segy::ReadSegyLayout(read_at, *file.size, o); L && L->data_offset != segy::kReelBytes) {
    th = read_at(L->data_offset, segy::kTraceHeaderBytes);
    if (th.size() != static_cast<size_t>(segy::kTraceHeaderBytes)) return std::nullopt;
  }
  SegyShape s;
  const int trace_ns = segy::GetU16(th.data() + segy::kTrNs, *o.order);
  const int trace_dt = segy::GetU16(th.data() + segy::kTrDt, *o.order);
  s.ns = bin.ns > 0 ? bin.ns : trace_ns;
  s.dt = trace_dt != 0 ? trace_dt : bin.hdt;
  return s;
}

}  // namespace keld::conversion
