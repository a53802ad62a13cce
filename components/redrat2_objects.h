#ifndef ZAPLINE_COMPONENTS_REDRAT2_OBJECTS_H_
#define ZAPLINE_COMPONENTS_REDRAT2_OBJECTS_H_

// The RedRat2 family on Linux: every LIRC device that can send is a port,
// port number N being /dev/lircN.

#include <memory>
#include <vector>

#include "components/com_object.h"
#include "ir/transmitters/lirc_devices.h"
#include "ir/transmitters/lirc_transmitter.h"
#include "ir/transmitters/paced_presses.h"
#include "redrat2/redrat2_interfaces.h"

namespace zapline::component {

class RedRat2Port final : public Object<IRedRat2Port> {
 public:
  RedRat2Port(LONG number,
              std::unique_ptr<ir::transmitters::Transmitter> transmitter);

  HRESULT STDMETHODCALLTYPE Unused3() override { return NotProvided(3); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return NotProvided(4); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return NotProvided(5); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return NotProvided(6); }
  HRESULT STDMETHODCALLTYPE GetPortNumber(LONG* number) override;
  HRESULT STDMETHODCALLTYPE Unused8() override { return NotProvided(8); }
  // Parses the definition (Pronto hex or raw timing) and sends it.
  HRESULT STDMETHODCALLTYPE SendSignal(BSTR definition) override;

 private:
  LONG number_;
  std::unique_ptr<ir::transmitters::Transmitter> transmitter_;
  // After the transmitter: it ends first, waiting out its last hold.
  ir::transmitters::PacedPresses presses_;
};

// Opens /dev/lirc{number} as a port; `emitters` as for
// LircTransmitter::Open (-1: the device's emitters as they are).
RedRat2Port* OpenPort(LONG number, LONG emitters);

// The connections object: the transmit-capable LIRC devices, found when
// first asked and kept for the object's life, as ports in order of N.
class RedRat2Connections final : public Object<IRedRat2Connections> {
 public:
  RedRat2Connections();
  // Tests list devices of their own.
  explicit RedRat2Connections(
      std::vector<ir::transmitters::LircDevice> devices);

  HRESULT STDMETHODCALLTYPE Unused3() override { return NotProvided(3); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return NotProvided(4); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return NotProvided(5); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return NotProvided(6); }
  HRESULT STDMETHODCALLTYPE GetItem(LONG index, IRedRat2Port** port) override;
  HRESULT STDMETHODCALLTYPE GetCount(LONG* count) override;

 private:
  const std::vector<ir::transmitters::LircDevice>& Devices();

  bool listed_ = false;
  std::vector<ir::transmitters::LircDevice> devices_;
};

// The port object: a port for any number, listed or not.
class RedRat2PortFactory final : public Object<IRedRat2PortFactory> {
 public:
  HRESULT STDMETHODCALLTYPE Unused3() override { return NotProvided(3); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return NotProvided(4); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return NotProvided(5); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return NotProvided(6); }
  // `option`: -1 sends on the device's emitters as they are (all of them
  // unless someone chose otherwise); a positive value is a mask of
  // emitters to send on (1 = the first, 3 = the first two), for devices
  // that can choose.
  HRESULT STDMETHODCALLTYPE GetPortByNumber(LONG number, LONG option,
                                            IRedRat2Port** port) override;
};

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_REDRAT2_OBJECTS_H_
