#pragma once
// The calls through which the script commands of sound, movies, the camera,
// the GUI and the mini-games reach this client (CQVCommandClientServices):
// installed for the client that starts its services, cleared when that
// client goes.
class CClientQelAppInternal;

void InstallCommandClientServices(CClientQelAppInternal* app);
void RemoveCommandClientServices(CClientQelAppInternal* app);
