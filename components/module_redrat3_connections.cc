// The component file of one class, named {CLSID}.so after it.

#include "components/redrat3_objects.h"

extern "C" ZAPLINE_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid,
                                                        REFIID riid,
                                                        LPVOID* object) {
  return zapline::component::GetClassObject<zapline::component::RedRat3Connections>(
      kRedRat3ConnectionsClass, clsid, riid, object);
}
