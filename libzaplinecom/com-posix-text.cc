// Text as COM and the Windows kernel hand it over: BSTRs with their
// length prefix, code-page conversion with Windows' contract (sizes, the
// terminator, U+FFFD for what does not convert, the last error), and the
// per-thread last error itself.

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "libzaplinecom/com-posix.h"

namespace {

thread_local DWORD t_last_error = 0;

int Fail(DWORD error) {
  t_last_error = error;
  return 0;
}

// ---- BSTR ----
// Layout as on Windows: the 32-bit byte length just before the first
// character, the characters, a terminating NUL character. The block
// begins four bytes earlier still, so that the characters are 8-aligned.
constexpr size_t kPrefix = 8;

uint32_t* ByteLength(BSTR text) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - 4);
}

// BSTRs allocated and not yet freed, process-wide: tests account for
// every one handed out, as they do for references.
std::atomic<long> g_live_strings{0};

// ---- Code pages ----
constexpr char32_t kReplacement = 0xFFFD;

// One character as UTF-16, handed to `put` a unit at a time.
template <typename Put>
void PutUtf16(char32_t code, Put& put) {
  if (code >= 0x10000) {
    code -= 0x10000;
    put(static_cast<char16_t>(0xD800 + (code >> 10)));
    put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  } else {
    put(static_cast<char16_t>(code));
  }
}

// How many bytes at the start of `text` are ASCII, the usual text: eight
// at a time while they last.
size_t AsciiRun(const unsigned char* text, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < length && text[i] < 0x80) ++i;
  return i;
}

// UTF-8 to UTF-16, handed to `put` a unit at a time (a run of ASCII at
// once). Each maximal
// ill-formed subsequence (a byte that cannot begin a character, or a
// character cut short) becomes one U+FFFD; false when there was one. It
// never gives more units than there are bytes.
template <typename Put>
bool DecodeUtf8(const unsigned char* text, size_t length, Put& put) {
  bool valid = true;
  size_t i = 0;
  while (i < length) {
    const unsigned char lead = text[i];
    if (lead < 0x80) {
      const size_t run = AsciiRun(text + i, length - i);
      put.Ascii(text + i, run);
      i += run;
      continue;
    }
    int needed;
    char32_t code;
    unsigned char low = 0x80, high = 0xBF;  // range of the next byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;   // no overlong forms
      if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      put(static_cast<char16_t>(kReplacement));
      valid = false;
      ++i;
      continue;
    }
    size_t next = i + 1;
    int got = 0;
    while (got < needed && next < length && text[next] >= low &&
           text[next] <= high) {
      code = (code << 6) | (text[next] & 0x3F);
      ++next;
      ++got;
      low = 0x80;
      high = 0xBF;
    }
    if (got < needed) {
      code = kReplacement;
      valid = false;
    }
    PutUtf16(code, put);
    i = next;
  }
  return valid;
}

// The next character of UTF-16 text; a surrogate without its partner is
// reported as invalid.
char32_t NextCodePoint(const char16_t* wide, size_t length, size_t* i,
                       bool* valid) {
  const char16_t unit = wide[(*i)++];
  *valid = true;
  if (unit >= 0xD800 && unit <= 0xDBFF && *i < length &&
      wide[*i] >= 0xDC00 && wide[*i] <= 0xDFFF) {
    const char16_t second = wide[(*i)++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
           (second - 0xDC00);
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) *valid = false;
  return unit;
}

// UTF-16 to UTF-8, handed to `put` a byte at a time; a lone surrogate
// becomes U+FFFD. False when there was one. It never gives more than three
// bytes for each unit.
template <typename Put>
bool EncodeUtf8(const char16_t* wide, size_t length, Put& put) {
  bool all_valid = true;
  size_t i = 0;
  while (i < length) {
    if (wide[i] < 0x80) {
      put(static_cast<char>(wide[i++]));
      continue;
    }
    bool valid;
    char32_t code = NextCodePoint(wide, length, &i, &valid);
    if (!valid) {
      code = kReplacement;
      all_valid = false;
    }
    if (code < 0x800) {
      put(static_cast<char>(0xC0 | (code >> 6)));
      put(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      put(static_cast<char>(0xE0 | (code >> 12)));
      put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      put(static_cast<char>(0xF0 | (code >> 18)));
      put(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return all_valid;
}

// Counts what a conversion gives, or writes it where it goes.
template <typename Unit>
struct Counter {
  size_t count = 0;
  void operator()(Unit) { ++count; }
  void Ascii(const unsigned char*, size_t length) { count += length; }
};
template <typename Unit>
struct Writer {
  Unit* at;
  void operator()(Unit unit) { *at++ = unit; }
  void Ascii(const unsigned char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) at[i] = static_cast<Unit>(text[i]);
    at += length;
  }
};

// A converter between a character set and UTF-32, closed when it ends.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

const char kUtf32[] = "UTF-32LE";

// Text in `charset` to UTF-16; each byte that begins no character of the
// set becomes one U+FFFD, as does a character cut short at the end. False
// when there was such a byte; `*known` false when iconv lacks the set.
bool DecodeIconv(const std::string& charset, const char* text,
                 size_t length, std::u16string* out, bool* known) {
  Iconv cd(kUtf32, charset.c_str());
  *known = cd.ok();
  if (!cd.ok()) return false;
  const auto append = [out](char16_t unit) { out->push_back(unit); };
  bool valid = true;
  char* in = const_cast<char*>(text);
  size_t in_left = length;
  while (in_left > 0) {
    unsigned char bytes[256];
    char* put = reinterpret_cast<char*>(bytes);
    size_t room = sizeof bytes;
    const size_t result = iconv(cd.get(), &in, &in_left, &put, &room);
    const int error = errno;
    const size_t produced = sizeof bytes - room;
    for (size_t at = 0; at + 4 <= produced; at += 4)
      PutUtf16(static_cast<char32_t>(bytes[at]) |
                   static_cast<char32_t>(bytes[at + 1]) << 8 |
                   static_cast<char32_t>(bytes[at + 2]) << 16 |
                   static_cast<char32_t>(bytes[at + 3]) << 24,
               append);
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    out->push_back(kReplacement);
    valid = false;
    if (error != EILSEQ) break;  // EINVAL: cut short at the end
    ++in;
    --in_left;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return valid;
}

// UTF-16 to `charset`; a character it lacks, or a lone surrogate, becomes
// the default character. `*used` tells whether one was needed.
bool EncodeIconv(const std::string& charset, const char16_t* wide,
                 size_t length, const char* default_char, std::string* out,
                 bool* used) {
  Iconv cd(charset.c_str(), kUtf32);
  if (!cd.ok()) return false;
  const std::string substitute = default_char ? default_char : "?";
  *used = false;
  char buffer[32];
  size_t i = 0;
  while (i < length) {
    bool valid;
    const char32_t code = NextCodePoint(wide, length, &i, &valid);
    unsigned char bytes[4] = {
        static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
        static_cast<unsigned char>(code >> 16),
        static_cast<unsigned char>(code >> 24)};
    char* in = reinterpret_cast<char*>(bytes);
    size_t in_left = sizeof bytes;
    char* put = buffer;
    size_t room = sizeof buffer;
    if (!valid ||
        iconv(cd.get(), &in, &in_left, &put, &room) == static_cast<size_t>(-1)) {
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
      out->append(substitute);
      *used = true;
      continue;
    }
    out->append(buffer, static_cast<size_t>(put - buffer));
  }
  // A stateful character set returns to its initial state at the end.
  char* put = buffer;
  size_t room = sizeof buffer;
  iconv(cd.get(), nullptr, nullptr, &put, &room);
  out->append(buffer, static_cast<size_t>(put - buffer));
  return true;
}

// A code page as resolved: UTF-8, or a character set iconv converts.
struct CodePage {
  bool utf8;
  bool explicit_utf8;  // CP_UTF8 itself, with its stricter rules
  std::string charset;
};

std::string Normalised(const char* name) {
  std::string result;
  for (const char* c = name; *c; ++c)
    if (*c != '-' && *c != '_')
      result.push_back(static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c));
  return result;
}

// The user's locale encoding, from the environment as the C library
// reads it, without changing the process's own locale. The C locale's
// ASCII is taken as UTF-8, of which it is a part, so that text written
// by a UTF-8 editor survives a bare environment; a character set iconv
// does not know falls back to UTF-8 too.
const CodePage& AnsiCodePage() {
  static const CodePage code_page = [] {
    CodePage result{true, false, std::string()};
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t());
    if (!locale) return result;
    const std::string charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    const std::string name = Normalised(charset.c_str());
    if (name == "UTF8" || name == "ANSIX3.41968" || name == "ASCII")
      return result;
    Iconv to(kUtf32, charset.c_str());
    Iconv from(charset.c_str(), kUtf32);
    if (to.ok() && from.ok()) result = CodePage{false, false, charset};
    return result;
  }();
  return code_page;
}

// The code page `number` names, kept in `*other` unless it is one of the
// usual ones; null when there is none.
const CodePage* ResolveCodePage(UINT number, CodePage* other) {
  static const CodePage utf8{true, true, std::string()};
  switch (number) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP:
      return &AnsiCodePage();
    case CP_UTF8:
      return &utf8;
  }
  std::string charset;
  if ((number >= 28591 && number <= 28599) || number == 28603 ||
      number == 28605)
    charset = "ISO-8859-" + std::to_string(number - 28590);
  else if (number == 20127)
    charset = "ANSI_X3.4-1968";
  else
    charset = "CP" + std::to_string(number);
  Iconv probe(kUtf32, charset.c_str());
  if (!probe.ok()) return nullptr;
  *other = CodePage{false, false, std::move(charset)};
  return other;
}

}  // namespace

extern "C" {

ZAPLINE_COM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  const uint64_t bytes = static_cast<uint64_t>(length) * sizeof(OLECHAR);
  if (bytes > 0xFFFFFFFFu - kPrefix - sizeof(OLECHAR)) return nullptr;
  char* block = static_cast<char*>(
      std::malloc(kPrefix + static_cast<size_t>(bytes) + sizeof(OLECHAR)));
  if (!block) return nullptr;
  BSTR result = reinterpret_cast<BSTR>(block + kPrefix);
  *ByteLength(result) = static_cast<uint32_t>(bytes);
  if (text)
    std::memcpy(result, text, static_cast<size_t>(bytes));
  else
    std::memset(result, 0, static_cast<size_t>(bytes));
  result[length] = 0;
  ++g_live_strings;
  return result;
}

ZAPLINE_COM_API BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT length = 0;
  while (text[length]) ++length;
  return SysAllocStringLen(text, length);
}

ZAPLINE_COM_API void SysFreeString(BSTR text) {
  if (!text) return;
  --g_live_strings;
  std::free(reinterpret_cast<char*>(text) - kPrefix);
}

// Not a Windows function: how many BSTRs are allocated and not yet freed.
ZAPLINE_COM_API long ZaplineLiveStrings() { return g_live_strings.load(); }

ZAPLINE_COM_API UINT SysStringByteLen(BSTR text) {
  return text ? *ByteLength(text) : 0;
}

ZAPLINE_COM_API UINT SysStringLen(BSTR text) {
  return SysStringByteLen(text) / sizeof(OLECHAR);
}

ZAPLINE_COM_API int MultiByteToWideChar(UINT code_page, DWORD flags,
                                        LPCSTR text, int length, LPWSTR wide,
                                        int wide_length) {
  if (!text || length == 0 || length < -1 || wide_length < 0 ||
      (wide_length > 0 && !wide))
    return Fail(ERROR_INVALID_PARAMETER);
  CodePage other;
  const CodePage* resolved = ResolveCodePage(code_page, &other);
  if (!resolved) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD allowed =
      resolved->explicit_utf8
          ? MB_ERR_INVALID_CHARS
          : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED | MB_USEGLYPHCHARS;
  if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS);

  // -1: the text with its terminator, which is converted too.
  const size_t bytes = length == -1 ? std::strlen(text) + 1
                                    : static_cast<size_t>(length);
  if (resolved->utf8) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    // Room for a unit per byte, and nothing to refuse: straight into the
    // caller's buffer, which then never holds half a failed conversion.
    if (!(flags & MB_ERR_INVALID_CHARS) &&
        static_cast<size_t>(wide_length) >= bytes) {
      Writer<WCHAR> writer{wide};
      DecodeUtf8(in, bytes, writer);
      return static_cast<int>(writer.at - wide);
    }
    Counter<WCHAR> counter;
    const bool valid = DecodeUtf8(in, bytes, counter);
    const size_t count = counter.count;
    if (!valid && (flags & MB_ERR_INVALID_CHARS))
      return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (count > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
    const int needed = static_cast<int>(count);
    if (wide_length == 0) return needed;
    if (needed > wide_length) return Fail(ERROR_INSUFFICIENT_BUFFER);
    Writer<WCHAR> writer{wide};
    DecodeUtf8(in, bytes, writer);
    return needed;
  }
  std::u16string converted;
  bool known;
  const bool valid =
      DecodeIconv(resolved->charset, text, bytes, &converted, &known);
  if (!known) return Fail(ERROR_INVALID_PARAMETER);
  if (!valid && (flags & MB_ERR_INVALID_CHARS))
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (converted.size() > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const int needed = static_cast<int>(converted.size());
  if (wide_length == 0) return needed;
  if (needed > wide_length) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(wide, converted.data(), converted.size() * sizeof(WCHAR));
  return needed;
}

ZAPLINE_COM_API int WideCharToMultiByte(UINT code_page, DWORD flags,
                                        LPCWSTR wide, int wide_length,
                                        LPSTR text, int length,
                                        LPCSTR default_char,
                                        BOOL* used_default_char) {
  if (!wide || wide_length == 0 || wide_length < -1 || length < 0 ||
      (length > 0 && !text))
    return Fail(ERROR_INVALID_PARAMETER);
  CodePage other;
  const CodePage* resolved = ResolveCodePage(code_page, &other);
  if (!resolved) return Fail(ERROR_INVALID_PARAMETER);
  if (resolved->explicit_utf8) {
    if (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS))
      return Fail(ERROR_INVALID_FLAGS);
    // UTF-8 has every character: there is no default character to ask for.
    if (default_char || used_default_char)
      return Fail(ERROR_INVALID_PARAMETER);
  } else if (flags & ~static_cast<DWORD>(WC_NO_BEST_FIT_CHARS)) {
    return Fail(ERROR_INVALID_FLAGS);
  }

  size_t units = 0;
  if (wide_length == -1) {
    while (wide[units]) ++units;
    ++units;
  } else {
    units = static_cast<size_t>(wide_length);
  }
  if (resolved->utf8) {
    if (used_default_char) *used_default_char = FALSE;
    // Room for three bytes a unit, and nothing to refuse: straight into the
    // caller's buffer, which then never holds half a failed conversion.
    if (!(flags & WC_ERR_INVALID_CHARS) &&
        static_cast<size_t>(length) / 3 >= units) {
      Writer<char> writer{text};
      EncodeUtf8(wide, units, writer);
      return static_cast<int>(writer.at - text);
    }
    Counter<char> counter;
    if (!EncodeUtf8(wide, units, counter) && (flags & WC_ERR_INVALID_CHARS))
      return Fail(ERROR_NO_UNICODE_TRANSLATION);
    const size_t count = counter.count;
    if (count > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
    const int needed = static_cast<int>(count);
    if (length == 0) return needed;
    if (needed > length) return Fail(ERROR_INSUFFICIENT_BUFFER);
    Writer<char> writer{text};
    EncodeUtf8(wide, units, writer);
    return needed;
  }
  std::string converted;
  bool used = false;
  if (!EncodeIconv(resolved->charset, wide, units, default_char, &converted,
                   &used))
    return Fail(ERROR_INVALID_PARAMETER);
  if (used_default_char) *used_default_char = used ? TRUE : FALSE;
  if (converted.size() > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const int needed = static_cast<int>(converted.size());
  if (length == 0) return needed;
  if (needed > length) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(text, converted.data(), converted.size());
  return needed;
}

ZAPLINE_COM_API int lstrlenA(LPCSTR text) {
  return text ? static_cast<int>(std::strlen(text)) : 0;
}

ZAPLINE_COM_API DWORD GetLastError() { return t_last_error; }

ZAPLINE_COM_API void SetLastError(DWORD error) { t_last_error = error; }

}  // extern "C"
