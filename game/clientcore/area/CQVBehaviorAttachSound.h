#pragma once
// A looping 3D sound kept at a part of a room model: the behaviour sits on
// a dummy object that it keeps at the part, and the sound follows the
// dummy. The dummy owns the behaviour; the behaviour owns its sound source.
// Game thread only.
#include "COzmBehavior.h"
#include "CResRef.h"

class CQelStreamingSoundSource;

class CQVBehaviorAttachSound : public COzmBehaviorAttach {
public:
    CQVBehaviorAttachSound(COzmObject* object, COzmObject* target, const char* part, const CResRef& sound);
    ~CQVBehaviorAttachSound() override;

    int Control(float seconds) override;
    // Starts the sound unless it plays already.
    void PlaySoundA();

    CResRef m_cSound;
    CQelStreamingSoundSource* m_pSource;
    int m_nPlays = 0;
};

// A room-model event callback: plays the behaviour given as user data.
void PlayRoomSoundEvent(COzmObject* model, const char* event, void* user);
