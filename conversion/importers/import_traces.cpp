/*
 * Both functions cut the last three characters of a name, whatever they are, and append a new
 * ending; a name shorter than three characters gives nullopt.
 */
#include "conversion/importers/import_traces.hpp"

#include "common/files.hpp"

namespace keld::conversion {

std::optional<std::string> SuNameBesideInput(const std::string& input) {
  if (input.size() < 3) return std::nullopt;
  return input.substr(0, input.size() - 3) + "SU";
}

std::optional<std::string> CompanionHeader(const std::string& data, const std::string& ext) {
  if (data.size() < 3) return std::nullopt;
  return FindBeside(data.substr(0, data.size() - 3) + ext);
}

}  // namespace keld::conversion
