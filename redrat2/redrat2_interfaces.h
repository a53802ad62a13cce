#ifndef ZAPLINE_REDRAT2_REDRAT2_INTERFACES_H_
#define ZAPLINE_REDRAT2_REDRAT2_INTERFACES_H_

// The RedRat2 components' classes and interfaces, as far as the program
// uses them. Operations the program never calls are declared only to keep
// the used ones at their positions in the interfaces' tables; a component
// answers them as it likes.

#include "platform/com.h"

// {C23D0932-0B1F-4C1A-AE62-226BAFDB9716}
inline constexpr CLSID kRedRat2ConnectionsClass = {
    0xC23D0932, 0x0B1F, 0x4C1A,
    {0xAE, 0x62, 0x22, 0x6B, 0xAF, 0xDB, 0x97, 0x16}};

// {A7049A54-7763-4D74-A99A-F77629237CFC}
inline constexpr CLSID kRedRat2PortClass = {
    0xA7049A54, 0x7763, 0x4D74,
    {0xA9, 0x9A, 0xF7, 0x76, 0x29, 0x23, 0x7C, 0xFC}};

struct IRedRat2Port : public IUnknown {
  // {991BD900-6D81-4D04-BF67-651A8B102737}
  static constexpr IID kIid = {
      0x991BD900, 0x6D81, 0x4D04,
      {0xBF, 0x67, 0x65, 0x1A, 0x8B, 0x10, 0x27, 0x37}};

  virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPortNumber(LONG* number) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
  virtual HRESULT STDMETHODCALLTYPE SendSignal(BSTR definition) = 0;  // 9
};

struct IRedRat2Connections : public IUnknown {
  // {46B50BCF-6138-4107-93D0-9783BEF28D7D}
  static constexpr IID kIid = {
      0x46B50BCF, 0x6138, 0x4107,
      {0x93, 0xD0, 0x97, 0x83, 0xBE, 0xF2, 0x8D, 0x7D}};

  virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
  // 7: the port at `index`; the reference is the caller's.
  virtual HRESULT STDMETHODCALLTYPE GetItem(LONG index,
                                            IRedRat2Port** port) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCount(LONG* count) = 0;  // 8
};

struct IRedRat2PortFactory : public IUnknown {
  // {ACCD0E16-833B-4A8F-89DF-25CC5196F83D}
  static constexpr IID kIid = {
      0xACCD0E16, 0x833B, 0x4A8F,
      {0x89, 0xDF, 0x25, 0xCC, 0x51, 0x96, 0xF8, 0x3D}};

  virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
  // 7: the port with `number`; the program always passes -1 as `option`.
  // The reference is the caller's.
  virtual HRESULT STDMETHODCALLTYPE GetPortByNumber(LONG number, LONG option,
                                                    IRedRat2Port** port) = 0;
};

#endif  // ZAPLINE_REDRAT2_REDRAT2_INTERFACES_H_
