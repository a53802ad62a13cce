// The component file of one class, named {CLSID}.so after it.

#include "components/redrat2_objects.h"

extern "C" ZAPLINE_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid,
                                                        REFIID riid,
                                                        LPVOID* object) {
  return zapline::component::GetClassObject<zapline::component::RedRat2Connections>(
      kRedRat2ConnectionsClass, clsid, riid, object);
}
