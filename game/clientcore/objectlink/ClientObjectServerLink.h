#pragma once
// The link between the client twins and the in-process world server: the
// server's end-of-pass pushes reach the twins' sync handlers, each side
// finds its partner on demand, and whichever side is destroyed first clears
// the other's pointer. Installed once at the client's start, before any
// server exists (the server hands the sync handlers to its AI master when it
// starts). Game thread only.

// Fills the server half of g_cQVCObjectServices, the twin sync handlers of
// g_cServerQelAppServices, the client-object calls of CQVSObject, the
// client-area calls of g_cQVSAreaServices and the twin calls of
// g_cQVSClientTwinServices.
void InstallClientObjectServerLink();

// Fills the server half of g_cQVCCreatureServices; part of the link above.
void InstallClientCreatureServerLink();

// Fills the server half of g_cQVCWorldObjectServices; part of the link
// above.
void InstallClientWorldObjectServerLink();

// Fills the server half of g_cQVCCreatureActionServices; part of the link
// above.
void InstallClientCreatureActionServerLink();

// Fills the server half of g_cQVCCreatureStatsServices; part of the link
// above.
void InstallClientCreatureStatsServerLink();

// Fills g_cQVSClientTwinServices, the server's calls to the twins; part of
// the link above.
void InstallClientTwinServerLink();
