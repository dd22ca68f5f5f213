/*
 * Finds keyed numbers in radar header texts and derives the window values from them. Each key is
 * matched without regard to case, and its number is collected from the text right after it. The
 * sample interval and the trace spacing are computed only when their inputs are present and the
 * divisor is positive.
 */
#include "conversion/importers/radar_header.hpp"

#include <cctype>
#include <cmath>

#include "common/numtext.hpp"

namespace keld::conversion {

std::optional<double> RadarKeyValue(std::string_view text, std::string_view key, bool negative) {
  if (key.empty() || key.size() > text.size()) return std::nullopt;
  size_t at = std::string_view::npos;
  // The first match in the text wins: the loop ends as soon as `at` is set.
  for (size_t i = 0; i + key.size() <= text.size() && at == std::string_view::npos; ++i) {
    bool same = true;
    for (size_t k = 0; k < key.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(text[i + k])) == std::toupper(static_cast<unsigned char>(key[k]));
    if (same) at = i;
  }
  if (at == std::string_view::npos) return std::nullopt;
  const NumberScan n = CollectNumber(text.substr(at + key.size(), 60), negative);
  if (!n.digits) return std::nullopt;
  return n.value;
}

RamacHeader ReadRadHeader(std::string_view text) {
  RamacHeader h;
  h.samples = RadarKeyValue(text, "SAMPLES:");
  h.traces = RadarKeyValue(text, "LAST TRACE:");
  h.window_ns = RadarKeyValue(text, "TIMEWINDOW:");
  h.spacing = RadarKeyValue(text, "DISTANCE INTERVAL:");
  // For example, a 1920 ns window over 480 samples gives a 4 ns interval.
  if (h.samples && h.window_ns && *h.samples > 0) h.interval_ns = *h.window_ns / *h.samples;
  return h;
}

Dt1Header ReadHdHeader(std::string_view text) {
  Dt1Header h;
  h.samples = RadarKeyValue(text, "NUMBER OF PTS/TRC  = ");
  // Time zero and both positions are read with their sign; the counts and the window are not.
  h.time_zero = RadarKeyValue(text, "TIMEZERO AT POINT  = ", true);
  h.traces = RadarKeyValue(text, "NUMBER OF TRACES   = ");
  h.window_ns = RadarKeyValue(text, "TOTAL TIME WINDOW  = ");
  h.start = RadarKeyValue(text, "STARTING POSITION  = ", true);
  h.final_position = RadarKeyValue(text, "FINAL POSITION     = ", true);
  if (h.samples && h.window_ns && *h.samples > 0) h.interval_ns = *h.window_ns / *h.samples;
  if (h.traces && *h.traces > 0 && h.start && h.final_position)
    h.spacing = std::nearbyint((*h.final_position - *h.start) / *h.traces * 100) / 100;
  return h;
}

}  // namespace keld::conversion
