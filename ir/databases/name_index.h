#ifndef ZAPLINE_IR_DATABASES_NAME_INDEX_H_
#define ZAPLINE_IR_DATABASES_NAME_INDEX_H_

// Finding a button or remote among a database's names, the first of equal
// names winning. The first look-up walks the names; the second makes an
// index that it and every later one use. So a run's look-ups cost names +
// look-ups, not names x look-ups, and a run of one button makes no index.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ir/ascii_case.h"

namespace zapline::ir::databases {

class NameIndex {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Where a name stands: its first place, and the next place that holds
  // the same name (kNone for either when there is none).
  struct Places {
    size_t first = kNone, second = kNone;
  };

  // `fold_case`: names match whatever the case of their ASCII letters, as
  // LIRC matches them.
  explicit NameIndex(bool fold_case = false) : fold_case_(fold_case) {}

  // Where `name` stands among `count` names, the i-th of them name_at(i)
  // (anything a std::string_view is made from).
  template <class NameAt>
  Places Find(std::string_view name, size_t count, NameAt name_at) {
    if (look_ups_ == 0) {
      look_ups_ = 1;
      Places places;
      for (size_t i = 0; i < count && places.second == kNone; ++i)
        if (Same(std::string_view(name_at(i)), name))
          (places.first == kNone ? places.first : places.second) = i;
      return places;
    }
    if (look_ups_ == 1) {
      look_ups_ = 2;
      index_.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        Places& places = index_[Key(std::string_view(name_at(i)))];
        if (places.first == kNone)
          places.first = i;
        else if (places.second == kNone)
          places.second = i;
      }
    }
    const auto found = index_.find(Key(name));
    return found == index_.end() ? Places() : found->second;
  }

 private:
  bool Same(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    if (!fold_case_) return a == b;
    for (size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
  }
  std::string Key(std::string_view name) const {
    std::string key(name);
    if (fold_case_)
      for (char& c : key) c = AsciiLower(c);
    return key;
  }

  bool fold_case_;
  int look_ups_ = 0;
  std::unordered_map<std::string, Places> index_;
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_NAME_INDEX_H_
