#pragma once
// GSSI radar files (.DZT) read from a byte buffer, and written as the
// comma-separated columns the ASCII importer reads: one line per sample, one
// column per scan (trace), as signed values: 8- and 16-bit samples are
// unsigned in the file with zero at the middle of their range, 32-bit samples
// are signed integers.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace keld::rtoaw {

struct DztHeader {
  int64_t data_offset = 0;   // where the scans start
  int samples = 0;           // samples per scan
  int bits = 0;              // 8, 16 (unsigned, zero at mid-range) or 32 (signed)
  int channels = 0;          // scans of the channels follow one another
  double range_ns = 0;       // time range of a scan
  double scans_per_second = 0, scans_per_meter = 0;
  std::string antenna;
  int64_t scans = 0;         // whole scans of every channel in the file
  int64_t cut_bytes = 0;     // bytes of a last scan cut short, left out
  int64_t scan_bytes() const { return static_cast<int64_t>(samples) * (bits / 8) * channels; }
  double interval_ns() const { return samples > 0 ? range_ns / samples : 0; }
};

// The header, every field checked against the file of `length` bytes whose
// first bytes are `bytes` (the whole file when `length` is negative). The
// data start is the header's own size field (a value below 1024 counts in
// blocks of 1024 bytes, one header block per channel).
Result<DztHeader> ReadDztHeader(std::span<const uint8_t> bytes, int64_t length = -1);
// The header of the file `in`, from its first 1024 bytes and its length; an
// error names the file.
Result<DztHeader> ReadDztHeaderOf(const std::string& in);

// Sample `i` of scan `scan` of `channel` (all from 0) as a signed value.
int64_t DztSample(std::span<const uint8_t> bytes, const DztHeader& h, int channel, int64_t scan, int i);

// Line `i` (sample i of every scan) of one channel's text, ended by LF,
// appended to `out`.
void AppendDztLine(std::span<const uint8_t> bytes, const DztHeader& h, int channel, int i, std::string& out);
// The text of one channel, lines ended by LF.
std::string DztColumnsText(std::span<const uint8_t> bytes, const DztHeader& h, int channel);

// The text file of channel `channel` (from 0) of `channels`: the name itself
// for one channel, else the name with "_ch<N>" before its extension.
std::string ChannelFileName(const std::string& name, int channel, int channels);
// The names of all the text files of `channels`.
std::vector<std::string> ChannelFileNames(const std::string& name, int channels);

// Whether the files `names` of the channels of `in` may be written, before
// anything is asked or read: none may lead to the input ("Same Input /
// Output"), no two to one file (a link between them), and each old one must
// be one the user may replace (MayReplace's message).
Status CheckChannelFiles(const std::string& in, const std::vector<std::string>& names);

// Before a conversion writes `names`: "<name> already exists. Replace it?",
// or the names that exist, one a line, then "already exist. Replace them?";
// "" when none does.
std::string ReplaceQuestion(const std::vector<std::string>& names);
// After a stopped one: "Conversion stopped: " and what is left of each name
// (OutputLeft), one a line.
std::string StoppedDztText(const std::vector<std::string>& names);

// Describes the header for the window and the command line.
std::string DescribeDzt(const DztHeader& h);

// What a last scan cut short leaves out of the file `in`: "<in>: scan 345
// left out, cut after 1021 of its 1024 bytes"; "" when every scan is whole.
std::string DztCutText(const std::string& in, const DztHeader& h);

// Asked after each line of text: the lines written so far and all of them
// (samples per scan times channels); false stops the conversion.
using DztGoOn = std::function<bool(int64_t done, int64_t all)>;

// Reads `in`, writes one text file per channel, each as an unnamed file
// beside its name, line after line; they take their names only once every one
// is whole, all together (a failure on the last puts back every old one), so
// a failure or a stop (the reason then StoppedDztText's) leaves the old files
// as they were. The names written, or the reason nothing was.
Result<std::vector<std::string>> ConvertDzt(const std::string& in, const std::string& out, DztHeader* header = nullptr,
                                            const DztGoOn& go_on = {});

}  // namespace keld::rtoaw
