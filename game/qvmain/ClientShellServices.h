#pragma once
// Installs and removes the shell's answers to the client's service start
// (CClientShellServices): the override folders and renderer
// re-initialisation.
void InstallClientShellServices();
void RemoveClientShellServices();
