#ifndef ZAPLINE_COMPONENTS_REDRAT3_OBJECTS_H_
#define ZAPLINE_COMPONENTS_REDRAT3_OBJECTS_H_

// The RedRat3 family on Linux: a device is a LIRC device or a capture
// file (the naming rule is ClassifyName's), sending the signals of a
// signal database file; or the LIRC daemon (lircd_objects.h), sending the
// remotes it has loaded.

#include <memory>
#include <string>
#include <vector>

#include "components/com_object.h"
#include "components/redrat3_device.h"
#include "components/lircd_objects.h"
#include "components/signal_source.h"
#include "ir/databases/load_database.h"
#include "ir/transmitters/open_transmitter.h"
#include "ir/transmitters/paced_presses.h"
#include "redrat3/redrat3_interfaces.h"

namespace zapline::component {

class RedRat3Device final : public RedRat3DeviceSlots {
 public:
  explicit RedRat3Device(
      std::unique_ptr<ir::transmitters::Transmitter> transmitter);
  ~RedRat3Device() override;

  // Looks the signal up in the attached database and sends it.
  HRESULT STDMETHODCALLTYPE SendSignal(BSTR device, BSTR signal) override;
  // Keeps a reference of its own to the database.
  HRESULT STDMETHODCALLTYPE SetSignalDatabase(
      ISignalDatabase* database) override;

 private:
  std::unique_ptr<ir::transmitters::Transmitter> transmitter_;
  ISignalSource* source_ = nullptr;
  std::vector<std::string> sent_;  // the buttons sent, for messages
  // After the transmitter: it ends first, waiting out its last hold.
  ir::transmitters::PacedPresses presses_;
};

class RedRat3Connections final : public Object<IRedRat3Connections> {
 public:
  HRESULT STDMETHODCALLTYPE Unused3() override { return NotProvided(3); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return NotProvided(4); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return NotProvided(5); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return NotProvided(6); }
  HRESULT STDMETHODCALLTYPE Unused7() override { return NotProvided(7); }
  // `name`: lirc0, /dev/lirc0, a capture file path (ClassifyName), or
  // lircd, lircd:/path/to/socket, lircd:HOST[:PORT] (ParseLircdName),
  // connected here.
  HRESULT STDMETHODCALLTYPE GetDevice(BSTR name,
                                      IRedRat3Device** device) override;
};

// The signal database object; it answers ISignalSource and ILircdDatabase
// too.
class SignalDatabaseObject final : public Object<ISignalDatabase>,
                                   public ISignalSource,
                                   public ILircdDatabase {
 public:
  // IUnknown comes from Object; ISignalSource's copies forward to it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    return Object::QueryInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Object::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Object::Release(); }

  HRESULT STDMETHODCALLTYPE Unused3() override { return NotProvided(3); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return NotProvided(4); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return NotProvided(5); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return NotProvided(6); }
  // Reads the file (our own format, a kernel keymap or a LIRC remote
  // file), replacing what was loaded before; an error names the file and
  // line. A lircd name (lircd, lircd:...) stands for the remotes that
  // daemon has loaded, which only it can send.
  HRESULT STDMETHODCALLTYPE LoadFile(BSTR path) override;

  HRESULT STDMETHODCALLTYPE FindDefinition(BSTR device, BSTR signal,
                                           BSTR* definition) override;
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* name) override;

 protected:
  void* Other(REFIID riid) override;
  bool SupportsErrorInfo(REFIID riid) override;

 private:
  std::unique_ptr<ir::databases::Database> database_;
  std::string source_;  // the file, or the lircd name
  bool lircd_ = false;
};

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_REDRAT3_OBJECTS_H_
