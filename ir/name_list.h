#ifndef ZAPLINE_IR_NAME_LIST_H_
#define ZAPLINE_IR_NAME_LIST_H_

// The names a source offers (a daemon's remotes, a remote's buttons), kept
// in one block of text so that a list of a million short names costs a few
// megabytes, not a string object each; looked up without regard to ASCII
// case, as lircd and the LIRC tools find them, in logarithmic time each;
// and shown in a message as Listed shows names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zapline::ir {

class NameList {
 public:
  // Adds `name` after the others. Throws std::length_error beyond 4 GiB of
  // names in all.
  void Add(std::string_view name);

  size_t Size() const { return ends_.size(); }
  bool Empty() const { return ends_.empty(); }
  // The `index`th name added; valid until the next Add.
  std::string_view operator[](size_t index) const;
  std::vector<std::string> ToVector() const;

  // Whether a name equal to `name` but for ASCII case is in the list. The
  // first look-up after an Add sorts an index of the names (n log n), so
  // that checking m names against n costs (n + m) log n, not n times m.
  bool HasCaseless(std::string_view name) const;

  // "A, B, C": the first names, each shown as Listed shows it, and how
  // many more there were.
  std::string Listing() const;

 private:
  std::string text_;            // the names one after another
  std::vector<uint32_t> ends_;  // where each name ends in text_
  // The names' indexes sorted without regard to case; built by the first
  // HasCaseless after an Add.
  mutable std::vector<uint32_t> caseless_order_;
};

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_NAME_LIST_H_
