#pragma once
// Base of the client's presentation twins of the server's objects: identity,
// position and facing, the owning area, the model wrapper, the current and
// looping animation with the fire-and-forget queue, and the link to the
// server twin. The kinds supply the per-frame update and the model loading.
// Game thread only.
#include <cstdint>
#include <vector>

#include "CGameObject.h"
#include "CQelString.h"
#include "CQVPortrait.h"
#include "CResRef.h"
#include "Vector.h"

class COzmObject;
class COzmScene;
class CQVCAnimBase;
class CQVCArea;
class CQVCCombatAttackData;
class CQVCVisualEffectOnObject;
class CQVCCreature;
class CQelSoundSource;
class CQVSObject;
struct CQelLinkedListNode;

class CQVCObject : public CGameObject {
public:
    // One entry of the fire-and-forget queue; an entry not in use holds
    // these defaults.
    struct FireForgetEntry {
        int32_t m_bInUse = 0;
        uint16_t m_nAnimation = 10000;
        uint32_t m_nStartDay = 0;   // client world time
        uint32_t m_nStartTime = 0;  // ms of the day
        uint32_t m_nDuration = 500;  // ms
        float m_fSpeed = 1.0f;
        CQVCCombatAttackData* m_pData = nullptr;
        // 1: the entry owns m_pData and frees it when the entry is dropped;
        // 0: the record is borrowed (the creature's shared fidget record).
        int32_t m_bOwnsData = 0;
    };
    static constexpr uint16_t kQueueGrowth = 8;
    // Inserts beyond this many waiting entries are refused with a warning.
    static constexpr uint16_t kMaxQueuedAnimations = 256;

    explicit CQVCObject(uint8_t objectType = 0, uint64_t id = INVALID_OBJECT_ID);
    ~CQVCObject() override;
    CQVCObject(const CQVCObject&) = delete;
    CQVCObject& operator=(const CQVCObject&) = delete;

    void SetId(uint64_t id) override { m_idSelf = id; }
    CQVCObject* AsQVCObject() override { return this; }

    virtual CQelString GetName();
    virtual void AIUpdate() = 0;
    virtual int LoadModel(const CResRef& name, uint8_t a, uint8_t b) = 0;
    virtual void UnloadModel() = 0;
    virtual void UnloadModel(uint8_t part) = 0;
    virtual void SetArea(CQVCArea* area);
    virtual void SetOrientation(const Vector& orientation);
    virtual void SetPosition(const Vector& position);
    virtual void UpdateWalkMesh() {}
    virtual void AttachToScene(COzmScene* scene);
    virtual COzmObject* GetModel(uint8_t part, int flag);
    virtual int SetAnimation(uint16_t animation, int ignored, int dialog);
    // ownsData: 1 hands the record to the queue, 0 lends it.
    virtual void AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData);
    virtual int Hilite(const Vector& colour, uint8_t slot, int extra);
    virtual int UnHilite(uint8_t slot);
    virtual COzmObject* GetCameraFollowPart();
    virtual int GetFollowingBody() { return 1; }
    virtual float GetHeadHeightOffset() { return 1.5f; }
    virtual void UpdatePopUpBubble() {}
    virtual void SetQuededAnimationCallback() {}
    virtual int ClearQuededAnimationCallback() { return 0; }
    virtual int BarkString(const CQelString& text, const CQelString& sound, int flag);
    virtual int BarkBubble(uint64_t speaker, const CQelString& text, const CQelString& sound, int flag);
    virtual void ClientServerSyncHandler_Position(const Vector& position, int animation, float speedFactor);
    virtual void ClientServerSyncHandler_Orientation(const Vector& orientation);
    virtual void ClientServerSyncHandler_Animation(int animation, float speed);
    virtual int IsHostile() { return 0; }
    virtual float GetCanSeeHeight() { return 1.5f; }

    // Fire-and-forget queue. Insert answers 1 when queued, 0 when refused
    // (an owned record is then freed).
    int InsertFireForgetAnimation(uint16_t animation, uint32_t duration, float speed,
                                  CQVCCombatAttackData* data, uint32_t delay, int ownsData);
    // 1 when the top entry is due, with its animation, data, the time left
    // (at least 50 ms) and the speed that ends it on time; 0 with 10000,
    // 1.0, 500 and no data otherwise. The entry stays queued.
    int GetTopFireForgetAnimation(uint16_t& animation, float& speed, uint32_t& duration,
                                  CQVCCombatAttackData*& data);
    // Drops the top entry; an owned record goes with it, so a player of the
    // record copies it first.
    void RemoveTopFireForgetAnimation();
    void RemoveAllFireForgetAnimations();
    void AbortFireForgetAnimation(int keep);
    int SetLoopingAnimation(uint16_t animation);
    uint16_t GetLoopingAnimation() const { return m_nLoopingAnimation; }
    uint16_t GetCurrentAnimation() const { return m_nCurrentAnimation; }
    float GetAnimationLength(uint16_t animation);
    int GetFireForgetQueueCount() const { return m_nQueueCount; }
    int GetFireForgetQueueCapacity() const { return m_nQueueCapacity; }
    const FireForgetEntry& GetFireForgetEntry(int index) const { return m_pQueue[index]; }

    // Classification by the "Animations" table.
    int AnimationLooping(uint16_t animation);
    int AnimationFireAndForget(uint16_t animation);
    int AnimationStationary(uint16_t animation);
    int AnimationPause(uint16_t animation);
    int AnimationWalking(uint16_t animation);
    int AnimationRunning(uint16_t animation);
    int AnimationOverlay(uint16_t animation);
    int AnimationParry(uint16_t animation);
    int AnimationAttack(uint16_t animation);
    int AnimationHideEquippedItems(uint16_t animation);
    int AnimationDialog(uint16_t animation);
    static int AnimationPlayOutOfPlace(uint16_t animation);

    void TestAndReEquipweapons(int ignored, uint16_t animation);
    void QueuedCallback(COzmObject* model, const char* event);
    void AcquireAnimationBase(CQVCObject* other);
    CQVCAnimBase* GetAnimationBase() { return m_pAnimBase; }

    // Server link.
    CQVSObject* GetServerObject();
    void AttachmentFromServerObject(CQVSObject* object) { m_pServerObject = object; }
    void DetachFromServerObject() { m_pServerObject = nullptr; }
    // The linked server object without a look-up.
    CQVSObject* GetServerObjectLink() const { return m_pServerObject; }
    void ClearAllActions();
    void ClearAllQueuedCombatActions();

    // --- Appearance: fading, visual effects, shadows, model forwarders ---
    // Fade states: 0 hidden, 1 shown, 2 fading in, 3 fading out; a full
    // fade takes 2 s of client world time. Both setters are ignored once
    // the server deleted the object.
    void SetFadeState(uint8_t state);
    void SetDesiredFadeState(uint8_t state, int timed, uint32_t hold, uint32_t delay);
    // One frame of fading; 1 when a timed fade has fully run (hold and
    // delay passed), else 0.
    int FadeObject();
    float GetFinalFadeAlpha();
    // The winning alpha effect's alpha, or -1.0 when none applies.
    float GetVisualEffectAlpha();
    int SetAlpha(float alpha, uint8_t part);
    virtual void SetObjectVisibilityOnSetArea(CQVCArea* area);

    // The visual-effect list, owned, in the order the effects were added.
    int AddVisualEffect(int visual, int instant, uint64_t source, uint64_t owner, int sourceNode, int targetNode,
                        const Vector& position);
    int DeleteVisualEffect(int visual);
    void DetachVisualEffectsMatchingHardCodedClass(CQVCVisualEffectOnObject* effect);
    void ActivateHardCodedVisualWithHighestPriority(int hardCodedClass, CQVCVisualEffectOnObject* effect);
    void StopAllVisualEffects();
    void KillAllVisualEffects();
    int RefreshVisualEffects(int unused);
    void UpdateVisualEffectsList();
    int HasVisualEffectApplied(int visual);
    void DetachVisualEffects();
    void ReAttachVisualEffects();
    const std::vector<CQVCVisualEffectOnObject*>& GetVisualEffects() const { return m_lstVisualEffects; }

    // Shadows and the shadow blob, through the wrapper.
    virtual int ApplyShadowBlob() { return 1; }
    virtual void RemoveShadowBlob();
    virtual void ShowShadowBlob();
    virtual void HideShadowBlob();
    virtual void TurnOnShadows();
    virtual void TurnOffShadows();
    void SetGroundNormal(const Vector& normal);

    // Model forwarders; 0 without a wrapper. "DEFAULT" as an environment
    // map names the current area's default map.
    int ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember);
    int ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count, unsigned short* colours,
                       int remember, unsigned start);
    int RestoreTexture();
    int RestoreTexture(uint8_t part);
    int SetEnvMap(int on, int remember, const CResRef& texture);
    int SetEnvMap(uint8_t part, int on, int remember, const CResRef& texture);
    int RestoreEnvMap();
    int EnableBumpedOutShell(const CResRef& texture, float size);
    int DisableBumpedOutShell();
    void EnableDistortion();
    void DisableDistortion();
    void SetWind(int on, float strength);

    // Portrait and texts. SetPortrait answers the small (variant 1) name.
    CResRef SetPortrait(const CResRef& name);
    virtual CResRef GetPortrait(uint8_t variant);
    // The portrait of the "Portraits" row; the id is kept even when the row
    // gives no portrait.
    void SetPortraitId(uint16_t id);
    uint16_t GetPortraitId() const { return m_nPortraitId; }
    // Pop-up bubble and floating texts: nothing for the base.
    virtual void SetPopUpBubbleText(const CQelString&) {}
    virtual void KillPopUpBubble() {}
    virtual void SetPopUpBubblePortrait(const CResRef&) {}
    virtual void SetPopUpBubbleDefaultText(const CQelString&) {}
    virtual void SetPopUpBubbleDefaultCreatureID(uint64_t) {}
    virtual void HidePopUpBubble() {}
    virtual void UpdateFloatyText() {}
    void SetFeedbackInfo(const CQelString& text);
    uint32_t GetFeedbackInfo(CQelString& text, uint32_t& time) const;
    // Milliseconds a projectile takes from this object to the point: 37 m/s
    // with the flag, 42 m/s without.
    uint32_t CalculateProjectileTimeToTarget(const Vector& point, int flag) const;
    // The object's voice: the sound replaces the one before (owned).
    void NewVocalization(const CResRef& sound, int flag);
    CQelSoundSource* GetVocalization() const { return m_pVocalization; }
    // Where the HUD's reticle goes, in GUI pixels: 0 without a model, 1 in
    // front of the module camera, 2 behind it. The model's "lookathook"
    // part, else the wrapper's centre point.
    virtual int GetReticlePoint(Vector& point);
    // The same from the named part of the main model (the wrapper's centre
    // point without that part).
    int GetReticlePointOfPart(const char* part, Vector& point);
    // Squared GUI pixels the mouse may move before a click stops sticking:
    // a tenth of the screen's width and height.
    float GetStickyMouseThreshhold();
    // Asks the server to unlock this object with the security spike; the
    // user's own queued actions are cleared first.
    // The item id comes as a menu entry's action id (item bit set).
    void MenuActionUseSecuritySpike(uint32_t itemId, CQVCCreature* user);

    int32_t m_bStoneEffect;
    int32_t m_bBarkEffect;
    int32_t m_bShadeEffect;
    // This object's node in the updater's list; null while not registered.
    CQelLinkedListNode* m_pClientListNode;
    CQVCArea* m_pArea;
    Vector m_vPosition;
    Vector m_vOrientation;
    uint32_t m_nUpdateTimes[2];
    uint32_t m_nFrameTime;
    uint16_t m_nCurrentAnimation;
    uint16_t m_nQueuedAnimation;
    float m_fAnimationSpeed;
    int32_t m_bOutOfPlaceActive;
    int32_t m_bOutOfPlacePlayed;
    uint16_t m_nLoopingAnimation;
    int32_t m_nFireForgetTimeLeft;  // ms
    // Made by the kind's LoadModel and released by its UnloadModel.
    CQVCAnimBase* m_pAnimBase;
    uint32_t m_nFadeStartDay;
    uint32_t m_nFadeStartTime;
    uint32_t m_nFadeHold;
    uint32_t m_nFadeDelay;
    uint8_t m_nFadeState;
    uint8_t m_nDesiredFadeState;
    int32_t m_bFadeTimed;
    float m_fAlpha;
    float m_fHitHeight;
    uint16_t m_nPortraitId;
    // 10002 after animation 10004 started, else 10000.
    uint16_t m_nPauseSyncAnimation;
    uint64_t m_oidLinkedObject;
    int32_t m_bShadowsOn;
    Vector m_vGroundNormal;
    int32_t m_bServerDeleted;
    CQelString m_sFeedbackText;
    uint32_t m_nFeedbackTime;
    // The second value of the last NewVocalization.
    int32_t m_nVocalizationFlag = 0;

private:
    int AnimationColumn(uint16_t animation, int32_t column);
    int RefusesAnimation(uint16_t animation);
    void MoveModelForAnimation(uint16_t animation, int& moved);
    void EnterLoopingAnimation(uint16_t animation);
    void PrepareCreatureAnimation(uint16_t animation);
    uint16_t GetPauseAnimation();
    void PlayDeathVisual();
    void DropEntry(FireForgetEntry& entry);

    void ShadowSwitch(uint8_t target);
    bool IsPlayerCreature();

    std::vector<CQVCVisualEffectOnObject*> m_lstVisualEffects;
    CQVPortrait m_cPortrait;
    CQelSoundSource* m_pVocalization = nullptr;
    uint16_t m_nQueueCapacity;
    uint16_t m_nQueueCount;
    FireForgetEntry* m_pQueue;
    // Not owned; the server object clears it when it goes first.
    CQVSObject* m_pServerObject;
};

// The model's event callback; the user data is the object.
void QueuedCallbackFunction(COzmObject* model, const char* event, void* user);
