#ifndef ZAPLINE_REDRAT3_REDRAT3_INTERFACES_H_
#define ZAPLINE_REDRAT3_REDRAT3_INTERFACES_H_

// The RedRat3 components' classes and interfaces, as far as the program
// uses them. Operations the program never calls are declared only to keep
// the used ones at their positions in the interfaces' tables; a component
// answers them as it likes.

#include "platform/com.h"

// {E4531E0C-85AF-3986-B101-99E705BE8F55}
inline constexpr CLSID kRedRat3ConnectionsClass = {
    0xE4531E0C, 0x85AF, 0x3986,
    {0xB1, 0x01, 0x99, 0xE7, 0x05, 0xBE, 0x8F, 0x55}};

// {EC3019C8-A588-34AD-A300-FEB8D668A0E9}
inline constexpr CLSID kRedRat3SignalDatabaseClass = {
    0xEC3019C8, 0xA588, 0x34AD,
    {0xA3, 0x00, 0xFE, 0xB8, 0xD6, 0x68, 0xA0, 0xE9}};

struct ISignalDatabase : public IUnknown {
  // {31628AE8-1059-320A-B0A8-6223635EB7B4}
  static constexpr IID kIid = {
      0x31628AE8, 0x1059, 0x320A,
      {0xB0, 0xA8, 0x62, 0x23, 0x63, 0x5E, 0xB7, 0xB4}};

  virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadFile(BSTR path) = 0;  // 7
};

struct IRedRat3Device : public IUnknown {
  // {CF94B2A3-477C-31BF-8440-FD4F7760EA61}
  static constexpr IID kIid = {
      0xCF94B2A3, 0x477C, 0x31BF,
      {0x84, 0x40, 0xFD, 0x4F, 0x77, 0x60, 0xEA, 0x61}};

  virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused17() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused18() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused19() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused20() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused22() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused23() = 0;
  // 24: sends the signal `signal` of the device `device` in the database.
  virtual HRESULT STDMETHODCALLTYPE SendSignal(BSTR device, BSTR signal) = 0;
  // 25: the database to send from; no reference is handed over.
  virtual HRESULT STDMETHODCALLTYPE SetSignalDatabase(
      ISignalDatabase* database) = 0;
};

struct IRedRat3Connections : public IUnknown {
  // {FB233883-10B6-3E7B-B466-09393E1C8D40}
  static constexpr IID kIid = {
      0xFB233883, 0x10B6, 0x3E7B,
      {0xB4, 0x66, 0x09, 0x39, 0x3E, 0x1C, 0x8D, 0x40}};

  virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
  // 8: the RedRat3 called `name`; the reference is the caller's.
  virtual HRESULT STDMETHODCALLTYPE GetDevice(BSTR name,
                                              IRedRat3Device** device) = 0;
};

#endif  // ZAPLINE_REDRAT3_REDRAT3_INTERFACES_H_
