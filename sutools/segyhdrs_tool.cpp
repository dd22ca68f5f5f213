/*
 * Writes the text and binary headers that would lead a SEG-Y file, taking the sample count and
 * interval from the first trace of an SU stream on standard input unless ns= or dt= replace them.
 * The stream reader reads one trace, and a second where there is one, so that its check runs
 * before anything is written. The binary header is filled big-endian and each header goes to its
 * own file through WriteFileAtomic.
 */
#include <cstdio>
#include <vector>

#include "common/bytes.hpp"
#include "common/files.hpp"
#include "sutools/args.hpp"
#include "sutools/segy/headers.hpp"
#include "sutools/su_stream.hpp"
#include "sutools/tools.hpp"

namespace keld::sutools {

namespace {

const char* const kDoc =
    "SEGYHDRS - make the text and binary headers that segywrite puts in front\n"
    "           of a SEG-Y file, from an SU stream\n"
    "\n"
    "  segyhdrs <stdin [hfile=header] [bfile=binary] [ns=] [dt=]\n"
    "\n"
    "Parameters:\n"
    "  hfile=header  the 3200-byte EBCDIC text header written\n"
    "  bfile=binary  the 400-byte binary header written (big-endian)\n"
    "  ns= dt=       samples per trace and interval (microseconds) in place of\n"
    "                those of the first trace\n"
    "\n"
    "Only the first trace header is taken, once the stream's first two traces\n"
    "have passed the check of every SU reader (a big-endian stream, or one\n"
    "whose first header gives no samples, is refused and nothing is written).\n"
    "The binary header gets job, line and reel number 1, the interval, the\n"
    "sample count, format 1 and metres.\n";

}  // namespace

int SegyhdrsMain(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
  if (WantsSelfDoc(argc, in)) {
    std::fputs(kDoc, out);
    return 1;
  }
  auto fail = [&](const std::string& why) {
    std::fprintf(err, "segyhdrs: %s\n", why.c_str());
    return 1;
  };
  auto kv = ParseKeyValues(argc, argv, {"hfile", "bfile", "ns", "dt"});
  if (!kv) return fail(kv.error());
  // The start of the stream through the check every SU reader makes: its
  // first trace, and the second where there is one, for a big-endian stream
  // may pass as a first trace of a few samples. What it refuses writes
  // nothing.
  SuStreamReader reader(in, false);
  StreamTrace first, second;
  if (!reader.next(first)) return fail(reader.error().empty() ? "no trace on standard input" : reader.error());
  // A stream of one trace passes here: only a second read that ends with an error fails.
  if (!reader.next(second) && !reader.error().empty()) return fail(reader.error());
  // An ns outside 1 to 32767, or a dt outside 0 to 65535, fails here, before either file is
  // written.
  auto ns = IntegerParam(*kv, "ns", first.ns, 1, 32767);
  // SU's dt is an unsigned 16-bit word.
  auto dt = IntegerParam(*kv, "dt", static_cast<uint16_t>(first.dt_us), 0, 65535);
  if (!ns) return fail(ns.error());
  if (!dt) return fail(dt.error());

  // Bytes 0, 4 and 8 take job, line and reel number 1 as 32-bit big-endian words; every byte not
  // set below stays 0.
  std::vector<uint8_t> bin(segy::kBinaryBytes, 0);
  put_i32be(bin.data() + 0, 1);
  put_i32be(bin.data() + 4, 1);
  put_i32be(bin.data() + 8, 1);
  put_u16be(bin.data() + segy::kBinHdt, static_cast<uint16_t>(*dt));
  put_u16be(bin.data() + segy::kBinNs, static_cast<uint16_t>(*ns));
  put_u16be(bin.data() + segy::kBinFormat, 1);
  put_u16be(bin.data() + segy::kBinMfeet, 1);
  const auto text = segy::DefaultTextHeader();
  // Without hfile= or bfile=, the names "header" and "binary" are used as they stand.
  const std::string hfile = kv->count("hfile") ? kv->at("hfile") : "header";
  const std::string bfile = kv->count("bfile") ? kv->at("bfile") : "binary";
  // The text header is written first, so a failed binary write leaves the text header already
  // written.
  if (auto s = WriteFileAtomic(hfile, std::vector<uint8_t>(text.begin(), text.end())); !s)
    return fail("cannot write the text header: " + s.error);
  if (auto s = WriteFileAtomic(bfile, bin); !s) return fail("cannot write the binary header: " + s.error);
  return 0;
}

}  // namespace keld::sutools
