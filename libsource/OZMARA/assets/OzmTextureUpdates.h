#pragma once
// Texture uploads held back around bulk object creation (a switch: one
// resume releases every suspend). Game thread only. Defined with the
// texture cache.

void OzmTextureSuspendUpdates();
void OzmTextureResumeUpdates();
// 1 while uploads are held back, else 0.
int OzmTextureUpdatesSuspended();
