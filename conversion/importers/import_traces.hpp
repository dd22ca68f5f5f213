#pragma once
// The names an importer window finds beside its input: the output it
// proposes, a radar profile's text header.
#include <optional>
#include <string>

namespace keld::conversion {

// The output name the radar and ASCII windows propose: the input less its
// last 3 characters, then "SU" (LINE.TXT gives LINE.SU); nullopt for a name of
// fewer than 3 characters.
std::optional<std::string> SuNameBesideInput(const std::string& input);

// The text header beside a radar data file: the data name less its last 3
// characters, then `ext` as given, else in lower or upper case, whichever
// exists; nullopt when none does.
std::optional<std::string> CompanionHeader(const std::string& data, const std::string& ext);

}  // namespace keld::conversion
