#ifndef ZAPLINE_COM_CHECKED_CALL_H_
#define ZAPLINE_COM_CHECKED_CALL_H_

#include "com/com_error.h"
#include "com/interface_holder.h"
#include "platform/com.h"

// Every call on a transmitter object: the holder is used (null raises
// E_POINTER), the operation called, and a negative HRESULT raised at once
// as the COM error for interface I. Text arguments are made by the caller
// beforehand, the last one first, so that a failed conversion comes before
// the holder's test.
template <class I, class Method, class... Args>
void CheckedCall(const InterfaceHolder<I>& holder, Method method,
                 Args... args) {
  I* object = holder.Use();
  const HRESULT hr = (object->*method)(args...);
  if (FAILED(hr)) RaiseComError(hr, object, I::kIid);
}

// A call whose last parameter hands out an interface: `result` takes the
// reference over, and only after the call succeeded.
template <class R, class I, class Method, class... Args>
void CheckedCallInto(InterfaceHolder<R>& result,
                     const InterfaceHolder<I>& holder, Method method,
                     Args... args) {
  R* out = nullptr;
  CheckedCall(holder, method, args..., &out);
  result.Attach(out);
}

// A call whose last parameter hands out a 32-bit signed integer.
template <class I, class Method, class... Args>
LONG CheckedCallForLong(const InterfaceHolder<I>& holder, Method method,
                        Args... args) {
  LONG out = 0;
  CheckedCall(holder, method, args..., &out);
  return out;
}

#endif  // ZAPLINE_COM_CHECKED_CALL_H_
