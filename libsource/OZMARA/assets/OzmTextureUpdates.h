#pragma once
// Texture uploads held back around bulk object creation. Suspends nest:
// uploads run again when every suspend has been matched by a resume.
// Game thread only.

void OzmTextureSuspendUpdates();
void OzmTextureResumeUpdates();
// How many suspends are not yet resumed.
int OzmTextureUpdatesSuspended();
