/*
 * Packs names into one string and keeps only where each ends, so a name starts where the one
 * before it stopped. Look-ups binary-search a separate index sorted without regard to case,
 * rebuilt when its length no longer matches the count; the names themselves stay in the order
 * added. That rebuild happens inside a const call, so threads sharing a list need locking of their
 * own.
 */
#include "ir/name_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "ir/ascii_case.h"
#include "text/escape.h"

namespace zapline::ir {

using text::Listed;
using text::kShownNames;

namespace {

// Orders texts as strcasecmp does in the C locale, for texts that may
// hold a NUL.
int CompareCaseless(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Unsigned, so bytes above 0x7F order alike whether char is signed or not.
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

void NameList::Add(std::string_view name) {
  // Checked before appending, so a refused name leaves the list unchanged.
  if (text_.size() + name.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("a name list holds at most 4 GiB of names");
  text_.append(name.data(), name.size());
  ends_.push_back(static_cast<uint32_t>(text_.size()));
}

std::string_view NameList::operator[](size_t index) const {
  const uint32_t start = index == 0 ? 0 : ends_[index - 1];
  // With "KEY_OK" and "key_1" added, ends_ is {6, 11} and index 1 gives substr(6, 5).
  return std::string_view(text_).substr(start, ends_[index] - start);
}

std::vector<std::string> NameList::ToVector() const {
  std::vector<std::string> names;
  names.reserve(Size());
  for (size_t i = 0; i < Size(); ++i) names.emplace_back((*this)[i]);
  return names;
}

bool NameList::HasCaseless(std::string_view name) const {
  if (caseless_order_.size() != Size()) {
    caseless_order_.resize(Size());
    for (size_t i = 0; i < Size(); ++i)
      caseless_order_[i] = static_cast<uint32_t>(i);
    std::sort(caseless_order_.begin(), caseless_order_.end(),
              [this](uint32_t a, uint32_t b) {
                return CompareCaseless((*this)[a], (*this)[b]) < 0;
              });
  }
  const auto found = std::lower_bound(
      caseless_order_.begin(), caseless_order_.end(), name,
      [this](uint32_t each, std::string_view wanted) {
        return CompareCaseless((*this)[each], wanted) < 0;
      });
  // The search yields the first name not below the wanted one, which may be a different name.
  return found != caseless_order_.end() &&
         CompareCaseless((*this)[*found], name) == 0;
}

std::string NameList::Listing() const {
  std::vector<std::string> shown;
  for (size_t i = 0; i < Size() && i < kShownNames; ++i)
    shown.emplace_back((*this)[i]);
  std::string text = Listed(shown);
  if (Size() > shown.size())
    text += ", ... (" + std::to_string(Size() - shown.size()) + " more)";
  return text;
}

}  // namespace zapline::ir
