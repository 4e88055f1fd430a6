#include "CQVCAmbientSound.h"

CQVCAmbientSound::CQVCAmbientSound() {}

CQVCAmbientSound::~CQVCAmbientSound() {}

void CQVCAmbientSound::StopSounds(int) {}
