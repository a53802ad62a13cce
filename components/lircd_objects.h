#ifndef ZAPLINE_COMPONENTS_LIRCD_OBJECTS_H_
#define ZAPLINE_COMPONENTS_LIRCD_OBJECTS_H_

// The RedRat3 family's third kind of device: the LIRC daemon (lircd),
// which owns transmitters nothing else can drive and sends the remotes it
// has loaded itself, each button by name (SEND_ONCE). Its database is
// those remotes (SignalDatabase=lircd), so neither half works with the
// other kinds: both refuse the mix at SetSignalDatabase, before anything
// is sent.

#include <memory>
#include <string>
#include <vector>

#include "components/com_object.h"
#include "components/redrat3_device.h"
#include "ir/name_list.h"
#include "ir/transmitters/lircd_client.h"
#include "redrat3/redrat3_interfaces.h"

// What a RedRat3 device of ours asks our signal database object about its
// source; private to our components.
struct ILircdDatabase : public IUnknown {
  // {6A0F3D52-9C1B-4E57-A7D2-3B8E5C14F0A9}
  static constexpr IID kIid = {
      0x6A0F3D52, 0x9C1B, 0x4E57,
      {0xA7, 0xD2, 0x3B, 0x8E, 0x5C, 0x14, 0xF0, 0xA9}};

  // 3: S_OK and the lircd name it was loaded from ("lircd", "lircd:...")
  // when it is a daemon's remotes; S_FALSE and the file's path when it was
  // loaded from a file; E_UNEXPECTED before LoadFile.
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* name) = 0;
};

namespace zapline::component {

// A device that is a LIRC daemon. Before its first press it checks the
// remote (DeviceName) and every button of the run (RunButtons) against
// what lircd lists, so that a typing error sends nothing.
class LircdDevice final : public RedRat3DeviceSlots {
 public:
  // `run_buttons`: the buttons the run will press, checked before the
  // first of them when the first press is their first.
  LircdDevice(std::unique_ptr<ir::transmitters::LircdClient> client,
              std::vector<std::string> run_buttons);

  // SEND_ONCE of `device` (a remote lircd has) and `signal` (its button).
  HRESULT STDMETHODCALLTYPE SendSignal(BSTR device, BSTR signal) override;
  // Takes only the remotes of this daemon (SignalDatabase=lircd).
  HRESULT STDMETHODCALLTYPE SetSignalDatabase(
      ISignalDatabase* database) override;

 private:
  // LIST of the remotes and of `remote`'s buttons; then the run's buttons
  // when `first` is the first of them.
  void Prepare(const std::string& remote, const std::string& first);
  // Throws unless lircd's remote has `button`.
  void CheckButton(const std::string& button) const;
  // What was sent so far, for a message of a failure after it; `maybe`:
  // the button whose SEND_ONCE lircd had taken when its answer failed.
  std::string WhatWasSent(const std::string* maybe) const;

  std::unique_ptr<ir::transmitters::LircdClient> client_;
  std::vector<std::string> run_buttons_;
  bool attached_ = false;
  std::string remote_;  // as DeviceName gave it; empty until the first press
  ir::NameList buttons_;  // its buttons, as lircd lists them
  std::vector<std::string> sent_;
};

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_LIRCD_OBJECTS_H_
