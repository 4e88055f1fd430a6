#pragma once
// Extension detection and the capability queries the renderer device asks.
// Detection comes with the renderer's back-end start-up; until then it
// detects nothing and the queries answer no.

// Detects the current context's extensions (run at every device start).
void OzmInitExtensions();
// ARB vertex programs are present and in use.
bool OzmVertexProgramsAvailable();
