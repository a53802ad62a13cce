#ifndef ZAPLINE_PLATFORM_COM_H_
#define ZAPLINE_PLATFORM_COM_H_

// The Windows and COM surface the program uses: the system's own on
// Windows, our own runtime elsewhere. Every file that needs either comes
// through here, so every file sees the same macro definitions below.

#ifdef _WIN32
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#else
#include "libzaplinecom/com-posix.h"
#endif

// windows.h maps these names onto its ...A/...W functions; our framework
// classes have members with the same names, which must not be renamed in
// some files and not in others.
#undef GetProfileString
#undef GetProfileInt
#undef MessageBox

#endif  // ZAPLINE_PLATFORM_COM_H_
