/*
 * Finds the named RedRat3, loads the signal database, attaches it to the device and then sends the
 * buttons one by one. Failed creations and missing settings are reported where they occur and end
 * the run; a failing component call throws ComError, which the handler at the end turns into a
 * message.
 */
#include "redrat3/send_via_redrat3.h"

#include "buttons/button_list.h"
#include "com/checked_call.h"
#include "com/interface_holder.h"
#include "com/text_argument.h"
#include "com/vendor_object.h"
#include "platform/format.h"
#include "redrat3/redrat3_interfaces.h"

void SendViaRedRat3(CWinApp& app, std::string& buttons,
                    const std::string& redrat3_name) {
  // Lives outside the try block, so it is released after the handler's message, whereas device and
  // database go before it during unwinding.
  InterfaceHolder<IRedRat3Connections> connections;
  HRESULT hr = CreateVendorObject(kRedRat3ConnectionsClass, connections);
  if (FAILED(hr)) {
    AfxMessageBox(zapline::Format("Failed to create RedRat3 Connections COM "
                                  "object, Error:%x",
                                  static_cast<unsigned>(hr)),
                  MB_OK, 0);
    return;
  }

  try {
    // Declared before the database, so that the database is released first.
    InterfaceHolder<IRedRat3Device> device;
    {
      TextArgument name(redrat3_name);
      CheckedCallInto(device, connections, &IRedRat3Connections::GetDevice,
                      name.Get());
    }

    // Looked up after GetDevice, so a device that can't be had is reported even when this setting
    // is empty too.
    const std::string database_path =
        app.GetProfileString("General", "SignalDatabase", "");
    if (database_path.empty()) {
      AfxMessageBox(zapline::Format("Please specify a \"SignalDatabase\" value "
                                    "in the ini file \"%s\"",
                                    app.ProfileName().c_str()),
                    MB_OK, 0);
      return;
    }
    const std::string device_name =
        app.GetProfileString("General", "DeviceName", "");
    if (device_name.empty()) {
      AfxMessageBox(zapline::Format("Please specify a \"DeviceName\" value in "
                                    "the ini file \"%s\"",
                                    app.ProfileName().c_str()),
                    MB_OK, 0);
      return;
    }

    InterfaceHolder<ISignalDatabase> database;
    hr = CreateVendorObject(kRedRat3SignalDatabaseClass, database);
    if (FAILED(hr)) {
      AfxMessageBox(zapline::Format("Failed to create RedRat3 Signal Database "
                                    "COM object, Error:%x",
                                    static_cast<unsigned>(hr)),
                    MB_OK, 0);
      return;
    }
    {
      TextArgument path(database_path);
      CheckedCall(database, &ISignalDatabase::LoadFile, path.Get());
    }
    // A null device surfaces here, before the first button or pause.
    CheckedCall(device, &IRedRat3Device::SetSignalDatabase, database.Get());

    ProcessButtonList(buttons, [&](const std::string& button) {
      TextArgument signal(button);
      TextArgument device_text(device_name);
      CheckedCall(device, &IRedRat3Device::SendSignal, device_text.Get(),
                  signal.Get());
      // The walk has no early stop of its own; a failing send ends it by throwing.
      return ButtonWalk::kGoOn;
    });
  } catch (const ComError& error) {
    ReportComError(Transmitter::kRedRat3, error);
  }
}
