#ifndef ZAPLINE_E2E_COMPONENT_LOG_H_
#define ZAPLINE_E2E_COMPONENT_LOG_H_

// The test components' log: one line per event, appended to the file
// ZaplineTestComponents.log beside the DLL, so that the end-to-end suite
// sees what the program asked of its transmitter components, in order.
//
// Lines beginning "ref " (AddRef/Release with the count after it) and
// "dll " (class objects, registration, unloading) are for diagnosis; the
// suite compares every other line, and reads "leak " lines written when
// the DLL goes away with objects still alive.

#include <string>

#include "platform/com.h"

namespace e2e {

// The DLL's own module, recorded when the DLL is loaded.
void SetModule(HINSTANCE module);

// The DLL's folder and base name, for the files beside it:
// e.g. "C:\Program Files\Zapline Test Components\ZaplineTestComponents".
std::wstring FileBesideModule(const wchar_t* extension);

void Log(const std::string& line);

// Appends one line to a text file, opening and closing it for the line.
void AppendLine(const std::wstring& path, const std::string& line);

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// A text as the log shows it: in double quotes, with \" \\n \\t and
// \\xNN for the characters that would break a line; null for a null
// BSTR, and a note when the BSTR's length prefix disagrees with its
// terminator (a text that is not a real BSTR).
std::string QuoteBstr(BSTR text);
std::string Quote(const std::wstring& text);

// An HRESULT as the program's messages write it: lowercase hex, no
// padding, no prefix.
std::string Hex(HRESULT hr);

// Readable interface names for the identifiers the components know;
// others in registry form.
std::string InterfaceName(REFIID iid);
std::wstring GuidText(REFGUID guid);

}  // namespace e2e

#endif  // ZAPLINE_E2E_COMPONENT_LOG_H_
