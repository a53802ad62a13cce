#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <unordered_map>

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
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r' || c == '\x1a';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view UpToNul(std::string_view text) {
  const std::string_view::size_type nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare without regard to ASCII case, and hash the same way.
struct NameHash {
  size_t operator()(std::string_view name) const {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : name) {
      hash ^= static_cast<unsigned char>(LowerAscii(c));
      hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
  }
};

struct NameEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
  }
};

std::string_view WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 text after its byte-order mark, as UTF-8 (this platform's
// multibyte text); an unpaired surrogate becomes U+FFFD and an odd last
// byte is dropped.
std::string FromUtf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const auto unit = [&](size_t i) -> uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t code = unit(i);
    if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
    AppendUtf8(out, code);
  }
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
  struct Entry {
    bool has_value = false;  // false for a line without =
    std::string_view value;  // without its quotes
  };
  using Keys = std::unordered_map<std::string_view, Entry, NameHash, NameEqual>;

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
    if (info.st_size > 0) bytes->reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Opened but unreadable: the system then has no sections either.
        bytes->clear();
        break;
      }
      if (n == 0) break;
      bytes->append(chunk, static_cast<size_t>(n));
    }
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
    // Keys of a section seen before go nowhere.
    Keys* keys = &sections_[std::string_view()];
    // The next CR and the next LF, each searched for again only once passed.
    size_t next_cr = text.find('\r'), next_lf = text.find('\n');
    size_t at = 0;
    while (at < text.size()) {
      const size_t start = at;
      if (next_cr != std::string_view::npos && next_cr < at)
        next_cr = text.find('\r', at);
      if (next_lf != std::string_view::npos && next_lf < at)
        next_lf = text.find('\n', at);
      at = std::min(std::min(next_cr, next_lf), text.size());
      const std::string_view line = Trim(text.substr(start, at - start));
      while (at < text.size() && (text[at] == '\n' || text[at] == '\r')) ++at;
      if (line.empty()) continue;

      if (line.front() == '[') {
        const std::string_view::size_type close = line.rfind(']');
        if (close != std::string_view::npos && close > 0) {
          const auto added =
              sections_.try_emplace(UpToNul(Trim(line.substr(1, close - 1))));
          keys = added.second ? &added.first->second : nullptr;
          continue;
        }
      }
      if (!keys) continue;

      const std::string_view::size_type equals = line.find('=');
      if (equals == std::string_view::npos) {
        keys->try_emplace(UpToNul(line));
        continue;
      }
      const auto added =
          keys->try_emplace(UpToNul(Trim(line.substr(0, equals))));
      if (!added.second) continue;
      added.first->second.has_value = true;
      added.first->second.value =
          WithoutQuotes(UpToNul(Trim(line.substr(equals + 1))));
    }
  }

  // The value's entry; null when missing or without a value.
  const Entry* Find(const char* section, const char* key) const {
    if (!section || !key) return nullptr;
    const auto found = sections_.find(Trim(section));
    if (found == sections_.end()) return nullptr;
    const auto entry = found->second.find(Trim(key));
    if (entry == found->second.end() || !entry->second.has_value)
      return nullptr;
    return &entry->second;
  }

  bool opened_ = false;
  std::string text_;
  std::unordered_map<std::string_view, Keys, NameHash, NameEqual> sections_;
};

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
  return std::make_unique<PosixProfile>(path);
}

}  // namespace zapline
