/*
 * Serves LIRC transmitters as port objects, reached by index in a list of devices or directly by
 * number. Both ways end in a RedRat2Port that owns its open transmitter and sends each definition
 * through the PacedPresses tied to it. Output pointers are checked and cleared before the guarded
 * work starts, so a failed GetCount, GetItem or GetPortByNumber leaves zero or null behind.
 */
#include "components/redrat2_objects.h"

#include <cerrno>

#include "components/program_settings.h"
#include "ir/protocols/scancode.h"

namespace zapline::component {

// The parameter has been moved from by the time presses_ is built, so presses_ refers to the
// member. This relies on transmitter_ being declared before presses_, because members are
// initialised in declaration order.
RedRat2Port::RedRat2Port(
    LONG number, std::unique_ptr<ir::transmitters::Transmitter> transmitter)
    : number_(number),
      transmitter_(std::move(transmitter)),
      presses_(*transmitter_) {}

HRESULT RedRat2Port::GetPortNumber(LONG* number) {
  if (!number)
    return Fail(E_POINTER, "GetPortNumber needs a place for the number");
  *number = number_;
  return S_OK;
}

HRESULT RedRat2Port::SendSignal(BSTR definition) {
  return Guard([&] {
    presses_.Press(ir::protocols::ParseDefinition(Utf8(definition),
                                                  presses_.Toggle()));
    return S_OK;
  });
}

namespace {

// Port `number` as /dev/lircN; its failure as the kernel's device gives it.
RedRat2Port* OpenLircPort(LONG number, LONG emitters) {
  // Refused before a path such as /dev/lirc-1 is made up; 0 passes and becomes /dev/lirc0.
  if (number < 0)
    throw ir::TransmitError("there is no port " + std::to_string(number) +
                            ": port N is the LIRC device /dev/lircN, so "
                            "numbers start at 0",
                            EINVAL);
  return new RedRat2Port(number,
                         ir::transmitters::LircTransmitter::Open(
                             "/dev/lirc" + std::to_string(number), emitters));
}

// The transmitters there are, for a user whose Port names none of them.
std::string ConnectedText() {
  const std::vector<ir::transmitters::LircDevice> devices =
      ir::transmitters::ListTransmitters();
  // No devices gives no text at all, so the error does not end in an empty list.
  if (devices.empty()) return std::string();
  std::string text = "; the LIRC transmitters connected are ";
  for (size_t i = 0; i < devices.size(); ++i)
    text += (i > 0 ? ", " : "") + devices[i].path + " (Port=" +
            std::to_string(devices[i].number) + ")";
  return text;
}

}  // namespace

RedRat2Port* OpenPort(LONG number, LONG emitters) {
  try {
    return OpenLircPort(number, emitters);
  } catch (const ir::TransmitError& error) {
    // Said with where the number came from: a run whose settings were not
    // picked up sends to the default port 1, and only this says so.
    std::string text =
        WithChoice(error.what(), "/dev/lirc" + std::to_string(number),
                   PortChoice(number, ProgramSettingsPath()));
    // Only a device that does not exist gets the list of alternatives. The rethrown error keeps
    // the original system error number, so only the wording changes.
    if (error.OsError() == ENOENT) text += ConnectedText();
    throw ir::TransmitError(text, error.OsError());
  }
}

RedRat2Connections::RedRat2Connections() = default;

RedRat2Connections::RedRat2Connections(
    std::vector<ir::transmitters::LircDevice> devices)
    : listed_(true), devices_(std::move(devices)) {}

const std::vector<ir::transmitters::LircDevice>& RedRat2Connections::Devices() {
  // The flag is set after the search returns, so a search that throws is tried again on the next
  // call, while one that finds nothing is remembered as an empty list. A list given to the
  // constructor arrives with the flag already set and is never replaced.
  if (!listed_) {
    devices_ = ir::transmitters::ListTransmitters();
    listed_ = true;
  }
  return devices_;
}

HRESULT RedRat2Connections::GetCount(LONG* count) {
  if (!count) return Fail(E_POINTER, "GetCount needs a place for the count");
  *count = 0;
  return Guard([&] {
    *count = static_cast<LONG>(Devices().size());
    return S_OK;
  });
}

HRESULT RedRat2Connections::GetItem(LONG index, IRedRat2Port** port) {
  if (!port) return Fail(E_POINTER, "GetItem needs a place for the port");
  *port = nullptr;
  return Guard([&] {
    const std::vector<ir::transmitters::LircDevice>& devices = Devices();
    // The index is a position in the list, not a port number: with only /dev/lirc0 and /dev/lirc2
    // listed in that order, index 1 opens port 2 and index 2 is refused.
    if (index < 0 || static_cast<size_t>(index) >= devices.size())
      return Fail(E_INVALIDARG,
                  "there is no port at index " + std::to_string(index) +
                      ": " + std::to_string(devices.size()) +
                      " LIRC transmitters are connected");
    const ir::transmitters::LircDevice& device =
        devices[static_cast<size_t>(index)];
    *port = new RedRat2Port(device.number,
                            ir::transmitters::LircTransmitter::Open(
                                device.path, ir::transmitters::kAllEmitters));
    return S_OK;
  });
}

HRESULT RedRat2PortFactory::GetPortByNumber(LONG number, LONG option,
                                            IRedRat2Port** port) {
  if (!port)
    return Fail(E_POINTER, "GetPortByNumber needs a place for the port");
  *port = nullptr;
  return Guard([&] {
    *port = OpenPort(number, option);
    return S_OK;
  });
}

}  // namespace zapline::component
