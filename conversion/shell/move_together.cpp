#include "conversion/shell/move_together.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/files.hpp"
#include "platform/temporaries.hpp"

namespace keld::conversion {

namespace {

// One target on its way: the file that takes the new contents (behind a
// link), and the second name of its old file, none when there was none.
struct Target {
  std::string file;
  std::optional<FileBeside> kept;
};

// A second name for the old `target` beside it, which a killed process puts
// back; or, when there is no old file, the target's name registered (with
// nothing to do until the new file has it) so that the move itself makes it
// a file a killed process removes. False when neither could be done.
bool Prepare(const std::string& to, Target& t, std::string& error) {
  t.file = FileBehindLink(to);
  t.kept.reset();
  if (!Existe_file(t.file)) {
    if (Register(t.file, Leftover::Nothing)) return true;
    error = to + ": too many files are being written at once";
    return false;
  }
  auto kept = KeepBeside(to);
  if (!kept) {
    error = kept.error();
    return false;
  }
  t.kept = std::move(kept.value());
  return true;
}

}  // namespace

Status MoveTogether(const std::vector<Move>& moves) {
  // Every target is looked at before any is touched: one the user may not
  // replace (its mode, a sticky folder) refuses them all, and no second
  // name of anybody's file is made.
  for (const Move& m : moves)
    if (Status may = MayReplace(m.to); !may) {
      for (const Move& n : moves) RemoveTemporary(n.from);
      return may;
    }
  std::vector<Target> targets(moves.size());
  size_t done = 0;
  bool prepared = false;
  std::string error;
  for (; done < moves.size(); ++done) {
    const Move& m = moves[done];
    Target& t = targets[done];
    if (!(prepared = Prepare(m.to, t, error))) break;
    // A file made where there was none goes with a killed process from the
    // moment it has its name.
    std::vector<LeftoverChange> with;
    if (!t.kept) with.push_back({t.file, Leftover::Remove});
    if (auto s = MoveFileOver(m.from, m.to, with); !s) {
      error = s.error;
      break;
    }
  }
  if (done == moves.size()) {
    // Every file has its name. In one step that a killed process lets end:
    // the old copies become files to remove, and the new files ones to keep,
    // so that a signal finds all old or all new, never some of each.
    std::vector<LeftoverChange> settled;
    for (const auto& t : targets)
      settled.push_back({t.kept ? t.kept->path() : t.file, t.kept ? Leftover::Remove : Leftover::Nothing});
    DiscStep(settled, [] { return true; });
    for (auto& t : targets) {
      if (t.kept)
        t.kept.reset();  // the old copy goes with its folder
      else
        ForgetTemporary(t.file);
    }
    return Status::good();
  }
  // Undo: the old file back under its name, or the new one gone; through a
  // link, which stays. An old file that cannot go back stays where it is,
  // and the message says where and what its name holds now.
  for (size_t i = 0; i < done; ++i) {
    Target& t = targets[i];
    if (!t.kept) {
      RemoveTemporary(t.file);
    } else if (std::rename(t.kept->path().c_str(), t.file.c_str()) == 0) {
      ForgetTemporary(t.kept->path());
      FlushFolderOf(t.file);
    } else {
      const std::string why = std::strerror(errno);
      error += "\n" + moves[i].to + ": its old file could not be put back (" + why + "): it is kept as " +
               t.kept->leave();
    }
  }
  if (prepared && !targets[done].kept) ForgetTemporary(targets[done].file);
  for (size_t i = done; i < moves.size(); ++i) RemoveTemporary(moves[i].from);
  return Status::failure(error);
}

}  // namespace keld::conversion
