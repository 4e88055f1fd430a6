#pragma once
// The emulated registry. Nothing in this program opens a registry key, so
// closing it at exit has nothing to store.
void CloseMacRegistry();
