#pragma once
#include "CQVCAnimBasePlaceable.h"
#include "CQVCObject.h"
#include "CQVGuiInterfaceAction.h"
#include "CQelArrayList.h"

struct CQVCServerPlaceableState;

// The client twin of a placeable (object type 9): containers, consoles,
// furniture, corpses and body bags. Shows the model with its light and
// shadow blob, plays the placeable's sounds, answers the target questions
// (hostility, can-see height, reticle point) and offers the player's
// actions on it.
class CQVCPlaceable : public CQVCObject {
public:
    explicit CQVCPlaceable(uint64_t id = INVALID_OBJECT_ID);
    ~CQVCPlaceable() override;

    CQVCPlaceable* AsQVCPlaceable() override { return this; }
    CQelString GetName() override { return m_sName; }

    void AIUpdate() override;
    // Loads the model into the placeable's wrapper (made when there is
    // none); 0 when the model cannot be had. Sets the model stem and the hit
    // height from the stem's "_head_hit" part (1.5 without one).
    int LoadModel(const CResRef& name, uint8_t part, uint8_t) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    // A corpse takes no animation; destruction (306, 10072) puts the light
    // out first.
    int SetAnimation(uint16_t animation, int ignored, int dialog) override;
    void AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) override;
    int ApplyShadowBlob() override;
    int IsHostile() override;
    float GetCanSeeHeight() override;
    int GetReticlePoint(Vector& point) override;

    // The "Placeables" row; the model takes part in hit checks by its
    // "HitCheck" cell.
    void SetAppearance(int row);
    int LoadLight();
    void UnloadLight();
    void HilightPlaceable(int) {}
    void AnimationUpdate();
    // The sound of an animation (306, 313, 314, 315); empty for others or
    // when the tables name none.
    CResRef GetAnimationSound(uint16_t animation);
    // The shadow blob model of the row's "ShadowSize"; empty when missing.
    CQelString GetShadowBlobName();
    CQVSObject* GetServerPlaceable();

    // Menus: kind 0 bash, 1 security and usable items, 2 mines.
    void GetTargetActions(CQVCCreature* actor, int kind, CQelArrayList<CQVGuiInterfaceAction>& list);
    void GetUseItems(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list);
    void GetPlaceableInterfaceMines(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list);
    // Handlers.
    void UsePlaceable(uint32_t actionId, CQVCCreature* actor);
    void ActionMenuSecurity(uint32_t actionId, CQVCCreature* actor);
    void MenuActionUseItem(uint32_t actionId, CQVCCreature* actor);
    void BashPlaceable(uint32_t actionId, CQVCCreature* actor);
    void MenuActionSetPlaceableMine(uint32_t actionId, CQVCCreature* actor);

    int32_t m_nAppearance = -1;
    CQelString m_sName;
    int32_t m_bPlot = 0;
    int32_t m_bLockable = 0;
    int32_t m_bLocked = 0;
    int32_t m_bHostile = 0;
    int32_t m_bUsable = 0;
    int32_t m_bTrapDisarmable = 1;
    int32_t m_bNotBlastable = 0;
    // Sent by the server as 0 and kept.
    int32_t m_bSpareFlag = 0;
    int32_t m_bHasDescription = 0;
    int32_t m_bTrapVisible = 0;
    int32_t m_bHighlightShown = 0;
    // The model resource name without its first four characters.
    CQelString m_sModelStem;
    // Owned.
    COzmObject* m_pLight = nullptr;

private:
    int ServerState(CQVCServerPlaceableState* state);
    int BashUnavailable(CQVCCreature* actor);
};
