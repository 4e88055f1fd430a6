#pragma once
// Installs and removes the shell's answers to the client's service start
// (CClientShellServices): the override folders, renderer
// re-initialisation, the server and the stall record.
void InstallClientShellServices();
void RemoveClientShellServices();
