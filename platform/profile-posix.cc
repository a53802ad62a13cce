#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "platform/profile.h"

// Windows' GetPrivateProfileStringA and GetPrivateProfileIntA, rule for
// rule, so that a settings file written for the Windows program reads the
// same here. The system's rules, as its functions show them:
// - Lines end at any run of CR and LF. Each line loses its blanks (space,
//   tab, VT, FF and Ctrl-Z) at both ends; empty lines are skipped.
// - A line that starts with [ and has a ] after it names a section: the
//   text up to the last ], blanks trimmed; anything after it is ignored.
// - Any other line is a key: the text before its first = (trimmed), and
//   the text after it (trimmed) is the value. A line without = is a key
//   without a value, which reads as missing. Nothing marks a comment: a
//   line ";x=1" is the key ";x".
// - Keys before the first section belong to a section with an empty name.
// - Names compare without regard to ASCII case (other letters are compared
//   as they are), after the lookup's own section and key lost their blanks.
// - Only the first section of a name counts, and in it only the first key
//   of a name; later ones are never seen.
// - A name or value ends at its first NUL byte.
// - A value that starts and ends with the same quote, ' or ", loses both.
// - The default loses its trailing spaces (but never its first character)
//   and, when the file could be opened or merely does not exist, its
//   quotes too, like a value.
// - A file that cannot be opened (a folder, unreadable, or in a folder that
//   does not exist) gives every default; a missing file is simply empty.
//   So does anything that is not a plain file: a pipe would block the run
//   and a device such as /dev/zero would never end.
// - A UTF-8 byte-order mark is skipped, and a UTF-16 file (marked by its
//   byte-order mark) is read as text; anything else is taken byte for byte,
//   as the system's own code page round-trips it.
// - An integer is read from the first 29 characters of the value: blanks
//   and control characters first, then an optional sign, then 0x, 0o or 0b
//   (lower case only) for hexadecimal, octal or binary, then digits up to
//   the first that does not belong; it wraps around at 32 bits. An empty or
//   missing value gives the default; one without digits gives 0.

namespace zapline {

namespace {

bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && (u == ' ' || (u >= '\t' && u <= '\r') || u == '\x1a');
}

std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimBack(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  return TrimBack(TrimFront(text));
}

std::string_view UpToNul(std::string_view text) {
  const std::string_view::size_type nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Names compare without regard to ASCII case, and hash the same way:
// eight bytes at a time, each word with its ASCII capitals made small.
constexpr uint64_t kEachByte = 0x0101010101010101ull;

uint64_t LowerAsciiWord(uint64_t word) {
  const uint64_t low7 = word & (0x7F * kEachByte);
  // The top bit of each byte: at least 'A'; past 'Z'.
  const uint64_t from_a = low7 + (0x80 - 'A') * kEachByte;
  const uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kEachByte;
  const uint64_t capital = (from_a ^ past_z) & ~word & (0x80 * kEachByte);
  return word | capital >> 2;  // 0x80 >> 2 is the case bit, 0x20
}

// Bytes `at` to `at` + 8 of `name`, as far as it goes. A shorter tail
// comes as overlapping loads, each of its bytes at least once: the same
// for names of the same length, which is all a hash and a compare need.
uint64_t Word(std::string_view name, size_t at) {
  const char* bytes = name.data() + at;
  const size_t size = name.size() - at;
  uint64_t word;
  if (size >= 8) {
    std::memcpy(&word, bytes, 8);
  } else if (size >= 4) {
    uint32_t first, last;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + size - 4, 4);
    word = static_cast<uint64_t>(first) << 32 | last;
  } else {
    const auto byte = [bytes](size_t i) {
      return static_cast<uint64_t>(static_cast<unsigned char>(bytes[i]));
    };
    word = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
  }
  return LowerAsciiWord(word);
}

uint64_t NameHash(std::string_view name) {
  uint64_t hash = name.size() * 0x9E3779B97F4A7C15ull;
  for (size_t at = 0; at < name.size(); at += 8) {
    hash = (hash ^ Word(name, at)) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 31;
  }
  return hash;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size(); at += 8) {
    if (Word(a, at) != Word(b, at)) return false;
  }
  return true;
}

std::string_view WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// UTF-16 text after its byte-order mark, as UTF-8 (this platform's
// multibyte text); an unpaired surrogate becomes U+FFFD and an odd last
// byte is dropped.
std::string FromUtf16(std::string_view bytes, bool big_endian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
  if (units.empty()) return std::string();
  const int length = static_cast<int>(units.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, units.data(), length,
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, units.data(), length, &out[0], size,
                        nullptr, nullptr);
  return out;
}

// RtlUnicodeStringToInteger with base 0, which the system reads integers
// with.
UINT ParseInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    minus = text[i] == '-';
    ++i;
  }
  uint32_t base = 10;
  if (text.size() - i >= 2 && text[i] == '0') {
    const char prefix = text[i + 1];
    if (prefix == 'b' || prefix == 'o' || prefix == 'x') {
      base = prefix == 'b' ? 2 : prefix == 'o' ? 8 : 16;
      i += 2;
    }
  }
  uint32_t total = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'z') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'Z') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    total = total * base + digit;
  }
  return minus ? 0u - total : total;
}

// The system reads an integer value into a buffer of 30 characters.
constexpr size_t kIntegerCharacters = 29;

bool ParentIsFolder(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  struct stat info;
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Sections and keys, each numbered in the order the file gives them,
// found through one open-addressed table. A key belongs to its section's
// number; a section to none (kSections). The entries are kept in blocks
// that never move, so that the whole index is a handful of allocations
// however many names the file has.
class NameIndex {
 public:
  static constexpr uint32_t kSections = 0xFFFFFFFFu;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  struct Entry {
    std::string_view name;
    std::string_view value;  // without its quotes
    uint32_t section;
    bool has_value;  // false for a line without =, and for a section
  };

  const Entry& at(uint32_t number) const {
    return blocks_[number / kBlock][number % kBlock];
  }
  Entry& at(uint32_t number) {
    return blocks_[number / kBlock][number % kBlock];
  }

  // The number of `name` in `section`, kNone when it has none.
  uint32_t Find(uint32_t section, std::string_view name) const {
    if (slots_.empty()) return kNone;
    const uint32_t hash = Hash(section, name);
    for (size_t i = hash >> shift_;; i = (i + 1) & (slots_.size() - 1)) {
      const uint64_t slot = slots_[i];
      if (slot == 0) return kNone;
      const uint32_t number = static_cast<uint32_t>(slot) - 1;
      if (static_cast<uint32_t>(slot >> 32) == hash &&
          Is(number, section, name))
        return number;
    }
  }

  // The number of `name` in `section`, a new one (without a value) when it
  // had none; `*added` tells which.
  uint32_t Add(uint32_t section, std::string_view name, bool* added) {
    // The table stays at most three quarters full.
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    const uint32_t hash = Hash(section, name);
    size_t i = hash >> shift_;
    for (;; i = (i + 1) & (slots_.size() - 1)) {
      const uint64_t slot = slots_[i];
      if (slot == 0) break;
      const uint32_t number = static_cast<uint32_t>(slot) - 1;
      if (static_cast<uint32_t>(slot >> 32) == hash &&
          Is(number, section, name)) {
        *added = false;
        return number;
      }
    }
    if (count_ % kBlock == 0) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock);
    }
    blocks_.back().push_back(Entry{name, std::string_view(), section, false});
    const uint32_t number = static_cast<uint32_t>(count_++);
    slots_[i] = static_cast<uint64_t>(hash) << 32 | (number + 1);
    *added = true;
    return number;
  }

 private:
  static constexpr size_t kBlock = 1024;

  // The top bits pick the slot, so they are mixed from every bit.
  static uint32_t Hash(uint32_t section, std::string_view name) {
    uint64_t hash = NameHash(name) ^ (section + 1ull) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 32;
    return static_cast<uint32_t>(hash);
  }

  bool Is(uint32_t number, uint32_t section, std::string_view name) const {
    const Entry& entry = at(number);
    return entry.section == section && SameName(entry.name, name);
  }

  void Grow() {
    // Numbers are 32-bit, and a slot's place comes from 32 hash bits.
    if (slots_.size() >= (size_t{1} << 31)) throw std::bad_alloc();
    std::vector<uint64_t> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    shift_ = 32;
    for (size_t size = slots_.size(); size > 1; size /= 2) --shift_;
    for (const uint64_t slot : old) {
      if (slot == 0) continue;
      size_t i = static_cast<uint32_t>(slot >> 32) >> shift_;
      while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }

  std::vector<std::vector<Entry>> blocks_;
  size_t count_ = 0;
  // An entry's hash above its number + 1; 0 is a free slot.
  std::vector<uint64_t> slots_;
  int shift_ = 32;
};

class PosixProfile : public Profile {
 public:
  explicit PosixProfile(const std::string& path) {
    std::string bytes;
    opened_ = Read(path, &bytes);
    if (!opened_) return;
    text_ = Decoded(std::move(bytes));
    Parse(text_);
  }
  // The index points into text_: a copy would point into another's.
  PosixProfile(const PosixProfile&) = delete;
  PosixProfile& operator=(const PosixProfile&) = delete;

  std::string GetString(const char* section, const char* key,
                        const char* default_value) override {
    std::string_view fallback = default_value ? default_value : "";
    while (fallback.size() > 1 && fallback.back() == ' ')
      fallback.remove_suffix(1);
    if (!opened_) return std::string(fallback);
    if (const Entry* entry = Find(section, key))
      return std::string(entry->value);
    return std::string(WithoutQuotes(fallback));
  }

  UINT GetInt(const char* section, const char* key,
              int default_value) override {
    const Entry* entry = opened_ ? Find(section, key) : nullptr;
    if (!entry || entry->value.empty()) return static_cast<UINT>(default_value);
    return ParseInteger(
        std::string_view(entry->value).substr(0, kIntegerCharacters));
  }

 private:
  // Names and values are views into the file's text, kept whole here.
  using Entry = NameIndex::Entry;

  // False when the system would not open the file at all. A file that is
  // merely missing (its folder exists) opens as an empty one.
  static bool Read(const std::string& path, std::string* bytes) {
    // Non-blocking, so that opening a pipe does not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT && ParentIsFolder(path);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      return false;
    }
    // Read straight into the text for the size the file has; whatever it
    // gained since (or all of it, where the size is not told) comes after.
    bytes->resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
    size_t have = 0;
    char chunk[65536];
    for (;;) {
      const bool direct = have < bytes->size();
      const ssize_t n = direct ? read(fd, &(*bytes)[have], bytes->size() - have)
                               : read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Opened but unreadable: the system then has no sections either.
        have = 0;
        break;
      }
      if (n == 0) break;
      if (!direct) bytes->append(chunk, static_cast<size_t>(n));
      have += static_cast<size_t>(n);
    }
    bytes->resize(have);
    close(fd);
    return true;
  }

  static std::string Decoded(std::string bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    if (bytes.compare(0, 2, "\xFF\xFE") == 0)
      return FromUtf16(std::string_view(bytes).substr(2), false);
    if (bytes.compare(0, 2, "\xFE\xFF") == 0)
      return FromUtf16(std::string_view(bytes).substr(2), true);
    return bytes;
  }

  void Parse(std::string_view text) {
    bool added;
    uint32_t keys =
        index_.Add(NameIndex::kSections, std::string_view(), &added);
    // Keys of a section seen before go nowhere.
    bool keep = true;
    // The next CR, LF and NUL, each searched for again only once passed:
    // every byte is looked at about once for each.
    size_t next_cr = text.find('\r'), next_lf = text.find('\n');
    size_t next_nul = text.find('\0');
    size_t at = 0;
    while (at < text.size()) {
      const size_t start = at;
      if (next_cr < at) next_cr = text.find('\r', at);
      if (next_lf < at) next_lf = text.find('\n', at);
      at = std::min(std::min(next_cr, next_lf), text.size());
      if (next_nul < start) next_nul = text.find('\0', start);
      const bool has_nul = next_nul < at;
      const auto up_to_nul = [has_nul](std::string_view name) {
        return has_nul ? UpToNul(name) : name;
      };
      const std::string_view line = Trim(text.substr(start, at - start));
      while (at < text.size() && (text[at] == '\n' || text[at] == '\r')) ++at;
      if (line.empty()) continue;

      if (line.front() == '[') {
        const std::string_view::size_type close = line.rfind(']');
        if (close != std::string_view::npos && close > 0) {
          keys = index_.Add(NameIndex::kSections,
                            up_to_nul(Trim(line.substr(1, close - 1))),
                            &added);
          keep = added;
          continue;
        }
      }
      if (!keep) continue;

      const std::string_view::size_type equals = line.find('=');
      if (equals == std::string_view::npos) {
        index_.Add(keys, up_to_nul(line), &added);
        continue;
      }
      // The line has no blanks at its ends: the name has none in front,
      // the value none behind.
      const uint32_t number =
          index_.Add(keys, up_to_nul(TrimBack(line.substr(0, equals))), &added);
      if (!added) continue;
      Entry& entry = index_.at(number);
      entry.has_value = true;
      entry.value =
          WithoutQuotes(up_to_nul(TrimFront(line.substr(equals + 1))));
    }
  }

  // The value's entry; null when missing or without a value.
  const Entry* Find(const char* section, const char* key) const {
    if (!section || !key) return nullptr;
    const uint32_t keys = index_.Find(NameIndex::kSections, Trim(section));
    if (keys == NameIndex::kNone) return nullptr;
    const uint32_t number = index_.Find(keys, Trim(key));
    if (number == NameIndex::kNone || !index_.at(number).has_value)
      return nullptr;
    return &index_.at(number);
  }

  bool opened_ = false;
  std::string text_;
  NameIndex index_;
};

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
  return std::make_unique<PosixProfile>(path);
}

}  // namespace zapline
