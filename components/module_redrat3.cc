// The component file of the RedRat3 family, serving both its classes as
// one in-process server does on Windows. The runtime finds a class by its
// file {CLSID}.so; each is a link to this one, so a run loads it once.

#include "components/redrat3_objects.h"

extern "C" ZAPLINE_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid,
                                                        REFIID riid,
                                                        LPVOID* object) {
  using namespace zapline::component;
  if (clsid == kRedRat3SignalDatabaseClass)
    return GetClassObject<SignalDatabaseObject>(kRedRat3SignalDatabaseClass,
                                                clsid, riid, object);
  return GetClassObject<RedRat3Connections>(kRedRat3ConnectionsClass, clsid,
                                            riid, object);
}
