#include "text/escape.h"

namespace zapline::text {

namespace {

// Whether `character` (one character as CharacterEnd found it, or one
// byte that begins none) is one that Escaped shows as its bytes.
bool Steers(std::string_view character) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(character[i]);
  };
  switch (character.size()) {
    case 1:
      return byte(0) < 0x20 || byte(0) == 0x7f;
    case 2: {
      const unsigned code = (byte(0) & 0x1fu) << 6 | (byte(1) & 0x3fu);
      return (code >= 0x80 && code <= 0x9f) || code == 0x61c;
    }
    case 3: {
      const unsigned code = (byte(0) & 0x0fu) << 12 |
                            (byte(1) & 0x3fu) << 6 | (byte(2) & 0x3fu);
      return code == 0x200e || code == 0x200f ||
             (code >= 0x2028 && code <= 0x202e) ||
             (code >= 0x2066 && code <= 0x2069);
    }
    default:
      return false;
  }
}

// How many bytes the character `character` takes once escaped.
size_t EscapedWidth(std::string_view character) {
  return Steers(character) ? 4 * character.size() : character.size();
}

}  // namespace

size_t CharacterEnd(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                        : lead >= 0xe0 && lead <= 0xef ? 3
                        : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                       : 1;
  if (length > text.size() - at) return at + 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
      return at + 1;
  return at + length;
}

std::string Escaped(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t end = CharacterEnd(text, at);
    const std::string_view character = text.substr(at, end - at);
    if (Steers(character)) {
      for (const char each : character) {
        const auto byte = static_cast<unsigned char>(each);
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xf];
      }
    } else {
      shown += character;
    }
    at = end;
  }
  return shown;
}

size_t EscapedSize(std::string_view text) {
  size_t size = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = CharacterEnd(text, at);
    size += EscapedWidth(text.substr(at, end - at));
    at = end;
  }
  return size;
}

std::string Cut(std::string_view text, size_t limit, size_t* left_out) {
  size_t end = 0;
  if (text.size() <= limit) {
    end = text.size();
  } else {
    for (size_t next; (next = CharacterEnd(text, end)) <= limit;) end = next;
  }
  *left_out = text.size() - end;
  return std::string(text.substr(0, end));
}

namespace {

// `text` cut to kShownNameBytes bytes before it is escaped, so that the
// count of what was left out is of the name's own bytes and no escape is
// split; between `quote`s, and saying how many more bytes there were.
std::string CutAndEscaped(std::string_view text, const char* quote) {
  size_t left_out;
  std::string kept =
      quote + Escaped(Cut(text, kShownNameBytes, &left_out)) + quote;
  if (left_out == 0) return kept;
  return kept + "... (" + std::to_string(left_out) + " more bytes)";
}

}  // namespace

std::string Shown(std::string_view text) { return CutAndEscaped(text, ""); }

std::string Quoted(std::string_view text) {
  return CutAndEscaped(text, "\"");
}

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  const size_t shown = names.size() < kShownNames ? names.size() : kShownNames;
  for (size_t i = 0; i < shown; ++i)
    text += (i == 0 ? "" : ", ") + Shown(names[i]);
  if (shown < names.size())
    text += ", ... (" + std::to_string(names.size() - shown) + " more)";
  return text;
}

}  // namespace zapline::text
