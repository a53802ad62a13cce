#include "ir/databases/missing_name.h"

#include <strings.h>

#include <algorithm>
#include <numeric>

#include "ir/ascii_case.h"
#include "text/escape.h"

namespace zapline::ir::databases {

using text::Listed;
using text::Quoted;
using text::kShownNameBytes;

namespace {

// The edits (a letter put in, left out or changed) from `a` to `b`,
// ignoring case; counting stops at `enough`, which a name that far off
// needs no more exactly.
size_t Edits(const std::string& a, const std::string& b, size_t enough) {
  const size_t longer = std::max(a.size(), b.size());
  const size_t shorter = std::min(a.size(), b.size());
  if (longer - shorter >= enough) return enough;
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    size_t least = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (AsciiLower(a[i - 1]) == AsciiLower(b[j - 1])
                                         ? 0
                                         : 1)});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least >= enough) return enough;
  }
  return std::min(row[b.size()], enough);
}

}  // namespace

std::vector<std::string> NearestNames(const std::string& wanted,
                                      const std::vector<std::string>& names) {
  // Names are short: a look at each of them is cheap beside a run, and it
  // is only made for a message.
  constexpr size_t kFar = 64;
  std::vector<std::pair<size_t, size_t>> ranked;  // edits, place
  ranked.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    ranked.emplace_back(Edits(wanted.substr(0, kShownNameBytes),
                              names[i].substr(0, kShownNameBytes), kFar),
                        i);
  const size_t kept = std::min(kNearestNames, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end());
  std::vector<std::string> nearest;
  for (size_t i = 0; i < kept; ++i) nearest.push_back(names[ranked[i].second]);
  return nearest;
}

std::string MissingNameHint(const std::string& wanted,
                            const std::vector<std::string>& names,
                            const std::string& what) {
  std::string hint;
  if (names.empty()) {
    hint = "; it has no " + what + "s";
  } else {
    hint = "; the nearest of its " + std::to_string(names.size()) + " " +
           what + (names.size() == 1 ? "" : "s") + ": " +
           Listed(NearestNames(wanted, names));
  }
  if (wanted != "DELAY" && strcasecmp(wanted.c_str(), "DELAY") == 0)
    hint += "; " + Quoted(wanted) +
            " is not a pause: the pause is DELAY, written in capitals";
  return hint;
}

}  // namespace zapline::ir::databases
