#ifndef ZAPLINE_COM_VENDOR_OBJECT_H_
#define ZAPLINE_COM_VENDOR_OBJECT_H_

// Access to the transmitter makers' COM objects: creating one (this
// header), the owning holder of an interface (interface_holder.h), checked
// calls (checked_call.h), text arguments as BSTRs (text_argument.h) and the
// COM error with its message (com_error.h). This room uses only the
// platform layer; the back ends use it.

#include "com/interface_holder.h"
#include "platform/com.h"

// Creates a transmitter maker's object of class `clsid` and puts it into
// its running state, then asks it for interface `iid` into `*object`
// (null on failure). Returns the HRESULT of the first step that failed,
// or of the last; the caller reports a negative one itself.
HRESULT CreateVendorObject(REFCLSID clsid, REFIID iid, void** object);

template <class I>
HRESULT CreateVendorObject(REFCLSID clsid, InterfaceHolder<I>& holder) {
  return CreateVendorObject(clsid, I::kIid, holder.Put());
}

#endif  // ZAPLINE_COM_VENDOR_OBJECT_H_
