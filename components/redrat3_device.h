#ifndef ZAPLINE_COMPONENTS_REDRAT3_DEVICE_H_
#define ZAPLINE_COMPONENTS_REDRAT3_DEVICE_H_

// What every RedRat3 device of ours shares: the device interface, whose
// slots 3 to 23 no device of ours serves (the program never calls them).

#include "components/com_object.h"
#include "redrat3/redrat3_interfaces.h"

namespace zapline::component {

class RedRat3DeviceSlots : public Object<IRedRat3Device> {
 public:
#define ZAPLINE_UNUSED_SLOT(n) \
  HRESULT STDMETHODCALLTYPE Unused##n() override { return NotProvided(n); }
  ZAPLINE_UNUSED_SLOT(3)
  ZAPLINE_UNUSED_SLOT(4)
  ZAPLINE_UNUSED_SLOT(5)
  ZAPLINE_UNUSED_SLOT(6)
  ZAPLINE_UNUSED_SLOT(7)
  ZAPLINE_UNUSED_SLOT(8)
  ZAPLINE_UNUSED_SLOT(9)
  ZAPLINE_UNUSED_SLOT(10)
  ZAPLINE_UNUSED_SLOT(11)
  ZAPLINE_UNUSED_SLOT(12)
  ZAPLINE_UNUSED_SLOT(13)
  ZAPLINE_UNUSED_SLOT(14)
  ZAPLINE_UNUSED_SLOT(15)
  ZAPLINE_UNUSED_SLOT(16)
  ZAPLINE_UNUSED_SLOT(17)
  ZAPLINE_UNUSED_SLOT(18)
  ZAPLINE_UNUSED_SLOT(19)
  ZAPLINE_UNUSED_SLOT(20)
  ZAPLINE_UNUSED_SLOT(21)
  ZAPLINE_UNUSED_SLOT(22)
  ZAPLINE_UNUSED_SLOT(23)
#undef ZAPLINE_UNUSED_SLOT
};

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_REDRAT3_DEVICE_H_
