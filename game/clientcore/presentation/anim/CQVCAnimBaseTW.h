#pragma once
// The wrapper of a creature body with optional tail (part 253) and wings
// (part 252) models glued to the body's "tail" and "wings" parts. Texture,
// environment-map and animation changes fan out to the sub-models, each
// with its own remembered replacement. Kind 11, and the shared base of the
// head and wield wrappers. Owns its sub-models. Game thread only.
#include "CQVCAnimBase.h"

class CQVCAnimBaseTW : public CQVCAnimBase {
public:
    static constexpr unsigned char kWings = 252;
    static constexpr unsigned char kTail = 253;

    // What the wrapper remembers of one sub-model's replacements.
    struct SubModelMemory {
        uint16_t m_nColours[kRememberedColours] = {};
        uint8_t m_nCount = 0;
        uint8_t m_nStart = 0;
        CResRef m_cTexture;
        int32_t m_bColoursUsed = 0;
        CResRef m_cEnvMap;
        int32_t m_bEnvMapOn = 0;
    };

    CQVCAnimBaseTW();
    ~CQVCAnimBaseTW() override;

    COzmObject* GetModel(unsigned char part) override;
    int LoadModel(const CResRef& name, unsigned char part) override;
    void UnloadModel() override;
    void UnloadModel(unsigned char part) override;
    int ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) override;
    int ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count, unsigned short* colours,
                       int remember, unsigned start) override;
    int ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, int remember) override;
    int ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, unsigned count,
                       unsigned short* colours, int remember, unsigned start) override;
    int RestoreTexture() override;
    int RestoreTexture(unsigned char part) override;
    int SetEnvMap(int on, int remember, const CResRef& texture) override;
    int SetEnvMap(unsigned char part, int on, int remember, const CResRef& texture) override;
    int RestoreEnvMap() override;
    int SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start) override;
    int SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part, uint16_t animation, float speed,
                                        int flags, float start) override;

    SubModelMemory m_cTailMemory;
    SubModelMemory m_cWingsMemory;
    COzmObject* m_pTail;
    COzmObject* m_pWings;

    // Helpers the sub-model wrappers share.
    // Makes a model under the object name; null when it cannot be had.
    static COzmObject* NewSubModel(const CResRef& name, const char* objectName);
    // Detaches, takes out of its scene and deletes the model; clears it.
    static void DeleteSubModel(COzmObject*& model);
    static void ReplaceOn(COzmObject* model, SubModelMemory& memory, const CResRef& oldName, const CResRef& newName,
                          int remember);
    static void ReplaceOn(COzmObject* model, SubModelMemory& memory, const CResRef& oldName, const CResRef& newName,
                          unsigned count, unsigned short* colours, int remember, unsigned start);
    static void SetEnvMapOn(COzmObject* model, int on, const CResRef& texture);
    // Plays the animation's name on the model, or "default" when the model
    // does not have it; 1 when the name itself played.
    static int PlayOrDefault(COzmObject* model, const CQelString& name, float speed, int flags, float start);

protected:
    // The tail-and-wings rules, callable without the virtual slots.
    void UnloadTailAndWings();
    COzmObject*& SubModel(unsigned char part) { return part == kWings ? m_pWings : m_pTail; }
    SubModelMemory& Memory(unsigned char part) { return part == kWings ? m_cWingsMemory : m_cTailMemory; }
};
