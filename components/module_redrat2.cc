// The component file of the RedRat2 family, serving both its classes as
// one in-process server does on Windows. The runtime finds a class by its
// file {CLSID}.so; each is a link to this one, so a run loads it once.

#include "components/redrat2_objects.h"

extern "C" ZAPLINE_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid,
                                                        REFIID riid,
                                                        LPVOID* object) {
  using namespace zapline::component;
  if (clsid == kRedRat2PortClass)
    return GetClassObject<RedRat2PortFactory>(kRedRat2PortClass, clsid, riid,
                                              object);
  return GetClassObject<RedRat2Connections>(kRedRat2ConnectionsClass, clsid,
                                            riid, object);
}
