#ifndef ZAPLINE_COM_INTERFACE_HOLDER_H_
#define ZAPLINE_COM_INTERFACE_HOLDER_H_

#include "com/com_error.h"
#include "platform/com.h"

// Owns at most one reference to an interface of type I and releases it
// when it ends, on every path. It cannot be copied: a reference is shared
// only through Assign, which adds one.
template <class I>
class InterfaceHolder {
 public:
  InterfaceHolder() noexcept = default;
  ~InterfaceHolder() { Reset(); }
  InterfaceHolder(const InterfaceHolder&) = delete;
  InterfaceHolder& operator=(const InterfaceHolder&) = delete;

  // The pointer for a call; a null holder raises E_POINTER without error
  // information.
  I* Use() const {
    if (!pointer_) throw ComError(E_POINTER, nullptr);
    return pointer_;
  }

  // Takes over a reference handed out by a callee, without adding one;
  // whatever was held before is released.
  void Attach(I* pointer) noexcept {
    I* previous = pointer_;
    pointer_ = pointer;
    if (previous) previous->Release();
  }

  // For an out-parameter: releases what is held and gives the slot.
  void** Put() noexcept {
    Reset();
    return reinterpret_cast<void**>(&pointer_);
  }

  // Shares a pointer that another holder owns: the same pointer changes
  // nothing; otherwise the new one gains a reference and then the old one
  // is released.
  void Assign(I* pointer) noexcept {
    if (pointer == pointer_) return;
    I* previous = pointer_;
    pointer_ = pointer;
    if (pointer_) pointer_->AddRef();
    if (previous) previous->Release();
  }

  void Reset() noexcept { Attach(nullptr); }

  I* Get() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

 private:
  I* pointer_ = nullptr;
};

#endif  // ZAPLINE_COM_INTERFACE_HOLDER_H_
