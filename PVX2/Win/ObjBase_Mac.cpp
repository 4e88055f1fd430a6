/*
 * CoInitialize ignores its argument and reports success, S_OK being 0.
 */
#include "ObjBase_Mac.h"

HRESULT CoInitialize(LPVOID) {
    return 0;
}

void CoUninitialize() {}
