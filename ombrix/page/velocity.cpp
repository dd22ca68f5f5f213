/*
 * Reads velocity model files into blocks and draws their tables above the section. ParseVelModel
 * splits the text on blanks, tabs, commas and line ends, converts each word with CDbl and cuts the
 * numbers into blocks of 31; ReadVelModel refuses a file over 1 MiB before reading it.
 * Affichage_model_vitesse looks for the model with VelModelFile and asks for it through
 * LocateVelModel only when none is found; LocateVelModel keeps the choice in mv.vel_file. It then
 * reads the header of each drawn trace and draws a table for every block whose CDP equals the
 * trace's. Only the font name is put back at the end: the font size and bold stay as the tables
 * left them.
 */
#include "ombrix/page/velocity.hpp"

#include <algorithm>
#include <cmath>

#include "common/files.hpp"
#include "common/numtext.hpp"

namespace keld::ombrix {

namespace {

// Rounds half to even and clamps into the int32 range before the cast, so a column far off the
// page still converts to a defined value.
int32_t R32(double v) { return static_cast<int32_t>(std::clamp(RoundHalfEven(v), -2147483648.0, 2147483647.0)); }

bool IsSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == ',' || ch == '\r' || ch == '\n'; }

}  // namespace

Result<std::vector<VelBlock>> ParseVelModel(std::string_view text, const std::string& name) {
  using R = Result<std::vector<VelBlock>>;
  std::vector<double> nums;
  size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    auto v = CDbl(word);
    if (!v || !std::isfinite(*v))
      return R::failure(name + ": not a velocity model file (\"" + std::string(word.substr(0, 20)) +
                        "\" is not a number)");
    // Checked before the push, so the 311th number fails and at most 310 numbers (10 blocks) are
    // kept.
    if (nums.size() == 310)
      return R::failure(name + ": not a velocity model file (more than 310 numbers, 10 blocks of 31)");
    nums.push_back(*v);
    i = j;
  }
  // Example: 62 numbers give two blocks, while 40 numbers fail; an empty or all-separator text
  // also fails.
  if (nums.empty() || nums.size() % 31 != 0)
    return R::failure(name + ": not a velocity model file (" + std::to_string(nums.size()) +
                      " numbers, not whole blocks of 31)");
  std::vector<VelBlock> blocks(nums.size() / 31);
  for (size_t b = 0; b < blocks.size(); ++b) {
    // Layout of a block: n[0] is the CDP, n[1..10] the times, n[11..20] the NMO velocities and
    // n[21..30] the interval velocities.
    const double* n = &nums[b * 31];
    blocks[b].cdp = n[0];
    for (int r = 0; r < 10; ++r) {
      blocks[b].time[size_t(r)] = n[1 + r];
      blocks[b].vnmo[size_t(r)] = n[11 + r];
      blocks[b].vint[size_t(r)] = n[21 + r];
    }
  }
  return blocks;
}

Result<std::vector<VelBlock>> ReadVelModel(const std::string& path) {
  // When the length cannot be had, the size check is skipped and ReadWholeFile reports its own
  // error.
  auto len = FileLength(path);
  // Ten blocks of 31 numbers fit in far less; a bigger file is not a model.
  if (len && *len > (1 << 20))
    return Result<std::vector<VelBlock>>::failure(path + ": not a velocity model file (too large)");
  auto bytes = ReadWholeFile(path);
  if (!bytes) return Result<std::vector<VelBlock>>::failure(bytes.error());
  return ParseVelModel(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                       path);
}

std::string VelCell(double v) {
  std::string t = Str(v);
  // Padding by text length: 1 character gets 8 blanks, 2 get 6, 3 get 4 and 4 get 2, so "50"
  // becomes six blanks and "50"; empty or longer texts are left as they are.
  static constexpr int kPad[5] = {0, 8, 6, 4, 2};
  const size_t n = t.size();
  if (n >= 1 && n <= 4) t.insert(0, size_t(kPad[n]), ' ');
  return t;
}

void Cadre_Vitesse(Document& vp, int32_t x, int32_t y, int32_t w, int32_t h) {
  vp.Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  // The rule 200 twips below the top separates the heading row from the rows of values.
  vp.Line(x, y + 200, x + w, y + 200);
}

std::optional<std::string> VelModelFile(const std::string& su_path, const std::string& chosen) {
  // Drops the last two characters and appends "vel": "line1.su" gives "line1.vel"; a path shorter
  // than two characters gives just "vel".
  std::string name = su_path.size() >= 2 ? su_path.substr(0, su_path.size() - 2) : std::string();
  name += "vel";
  if (auto beside = FindBeside(name)) return beside;
  if (!chosen.empty() && Existe_file(chosen) == 1) return chosen;
  return std::nullopt;
}

bool LocateVelModel(ComposeValues& mv, const ComposeHooks& hooks) {
  if (!hooks.locate_vel) return false;
  if (hooks.messages) hooks.messages->ok("You must locate your VEL file", MsgIcon::Information, kOmbrixTitle);
  const auto chosen = hooks.locate_vel(hooks.working_folder);
  // A cancel or a path that does not exist leaves mv.vel_file unchanged.
  if (!chosen || Existe_file(*chosen) != 1) return false;
  mv.vel_file = *chosen;
  return true;
}

void Affichage_model_vitesse(Document& vp, const Frame& f, SuReader& su) {
  auto found = VelModelFile(f.su.path, f.mv.vel_file);
  if (!found && LocateVelModel(f.mv, f.hooks)) found = f.mv.vel_file;
  if (!found) return;
  const std::string name = *found;
  auto model = ReadVelModel(name);
  if (!model) {
    if (f.hooks.messages) f.hooks.messages->ok(model.error(), MsgIcon::Critical, kOmbrixTitle);
    return;
  }
  const std::string saved_font = vp.style.font_name;
  vp.style.font_name = "Arial";
  // Eight rows (a frame 1520 high) end at T - 330, above the trace numbers
  // printed from T - 300; the frame's top stays under the letters of the
  // orientation words printed at T - 2150.
  const int32_t T = f.T, y = T - 1850;
  SuTraceHeader h;
  for (int32_t k = f.mv.first; k <= f.mv.last; ++k) {
    const int64_t j = f.file_trace(k);
    // Traces outside the file or with an unreadable header are skipped without a message.
    if (j < 0 || j >= su.traces() || !su.read_header(j, h)) continue;
    for (const VelBlock& b : *model) {
      if (b.cdp != h.cdp) continue;
      const double x = f.xr(k);
      const int32_t xi = R32(x);
      // A tick rising 1200 twips from the section's top edge marks the CDP's column.
      vp.Line(xi, T, xi, T - 1200);
      int n = 0;
      while (n < 8 && b.time[size_t(n)] != 0) ++n;
      Cadre_Vitesse(vp, xi, y, 1300, 240 + 160 * n);
      vp.style.font_size = 7;
      vp.style.bold = true;
      vp.CurrentX = R32(x + 100);
      vp.CurrentY = y + 30;
      vp.Print("  ms Vnmo  Vint ");
      vp.style.bold = false;
      // Rows end at the first zero time, inside the frame.
      for (int r = 1; r <= n; ++r) {
        const size_t i = size_t(r - 1);
        vp.CurrentX = R32(x + 100);
        // Row r sits 100 + 150r below the frame's top: row 1 at y + 250, row 8 at y + 1300.
        vp.CurrentY = y + 100 + 150 * r;
        vp.Print(VelCell(b.time[i]) + " " + VelCell(b.vnmo[i]) + " " + VelCell(b.vint[i]));
      }
    }
  }
  vp.style.font_name = saved_font;
}

}  // namespace keld::ombrix
