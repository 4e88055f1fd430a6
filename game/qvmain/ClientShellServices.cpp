#include "ClientShellServices.h"

#include "CClientShellServices.h"
#include "OverrideDirectories.h"
#include "WinMain.h"

void InstallClientShellServices() {
    g_cClientShellServices.GetOverridePath = GetOverridePath;
    g_cClientShellServices.ReInitOzmara = ReInitOzmara;
}

void RemoveClientShellServices() {
    g_cClientShellServices = CClientShellServices{};
}
