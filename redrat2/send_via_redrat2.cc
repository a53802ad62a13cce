/*
 * Sends the listed buttons through one RedRat2 port. It creates the connections object, picks the
 * port by the Port setting, then looks up each button's definition in the settings and passes it
 * to SendSignal. A component that cannot be created or a button without a definition shows a
 * message and ends the work.
 */
#include "redrat2/send_via_redrat2.h"

#include "buttons/button_list.h"
#include "com/checked_call.h"
#include "com/interface_holder.h"
#include "com/text_argument.h"
#include "com/vendor_object.h"
#include "platform/format.h"
#include "redrat2/redrat2_interfaces.h"

namespace {

const LONG kAnyPortOption = -1;

// The port whose number is `number`: the first reported one that has it,
// or else the one the port object gives for it. Returns false when the
// port object could not be created (the message is shown).
bool FindPort(const InterfaceHolder<IRedRat2Connections>& connections,
              LONG number, InterfaceHolder<IRedRat2Port>& port) {
  const LONG count =
      CheckedCallForLong(connections, &IRedRat2Connections::GetCount);
  bool found = false;
  for (LONG i = 0; i < count && !found; ++i) {
    {
      InterfaceHolder<IRedRat2Port> item;
      CheckedCallInto(item, connections, &IRedRat2Connections::GetItem, i);
      // `port` takes each candidate in turn, so after an unsuccessful search it still holds the
      // last one tried; its content counts only when the function returns true.
      port.Assign(item.Get());
    }
    if (CheckedCallForLong(port, &IRedRat2Port::GetPortNumber) == number)
      found = true;
  }
  if (found) return true;

  // Reached when no reported port matched, which includes a count of 0.
  InterfaceHolder<IRedRat2PortFactory> factory;
  const HRESULT hr = CreateVendorObject(kRedRat2PortClass, factory);
  if (FAILED(hr)) {
    AfxMessageBox(zapline::Format("Failed to create RedRat2 port COM object, "
                                  "Error:%x",
                                  static_cast<unsigned>(hr)),
                  MB_OK, 0);
    return false;
  }
  InterfaceHolder<IRedRat2Port> numbered;
  CheckedCallInto(numbered, factory, &IRedRat2PortFactory::GetPortByNumber,
                  number, kAnyPortOption);
  port.Assign(numbered.Get());
  return true;
}

}  // namespace

void SendViaRedRat2(CWinApp& app, std::string& buttons) {
  InterfaceHolder<IRedRat2Connections> connections;
  const HRESULT hr = CreateVendorObject(kRedRat2ConnectionsClass, connections);
  if (FAILED(hr)) {
    AfxMessageBox(zapline::Format("Failed to create RedRat2 Connections COM "
                                  "object, Error:%x",
                                  static_cast<unsigned>(hr)),
                  MB_OK, 0);
    return;
  }

  // A ComError raised from here on, also inside FindPort, ends in the handler below.
  try {
    // The cast turns a wrapped negative setting back: 4294967291 becomes -5. Without a Port value
    // the number is 1.
    const LONG number =
        static_cast<LONG>(app.GetProfileInt("General", "Port", 1));
    InterfaceHolder<IRedRat2Port> port;
    if (!FindPort(connections, number, port)) return;

    ProcessButtonList(buttons, [&](const std::string& button) {
      const std::string definition =
          app.GetProfileString("Buttons", button.c_str(), nullptr);
      // The null default makes a missing key look like an empty value, and both stop here; buttons
      // handled earlier have already been sent.
      if (definition.empty()) {
        AfxMessageBox(
            zapline::Format(
                "Failed to find the button definition %s in the ini file "
                "\"%s\"",
                button.c_str(), app.ProfileName().c_str()),
            MB_OK, 0);
        return ButtonWalk::kStop;
      }
      TextArgument text(definition);
      CheckedCall(port, &IRedRat2Port::SendSignal, text.Get());
      return ButtonWalk::kGoOn;
    });
  } catch (const ComError& error) {
    ReportComError(Transmitter::kRedRat2, error);
  }
}
