#pragma once
// The model and animation wrapper every visible client object owns: the
// renderer object of the object's main model (part 255) and what the object
// does to it: loading, scene membership, texture and environment-map
// replacement with a remembered copy to restore, animations by server
// animation id, overlays, highlight colours and alpha, the shadow blob, lean
// and ground tilt. Used directly (kind 0) and as the base of the kind
// wrappers. The owning object owns the wrapper; the wrapper owns its model
// and its shadow blob. Every operation on a missing model or a part code
// the class does not know answers 0 (null for GetModel). Game thread only.
#include <cstdint>
#include <string>

#include "CQVAnimBase.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class COzmCamera;
class COzmObject;
class COzmScene;
class CQVGuiExtent;

// Makes the renderer object showing a model under an object name; null when
// the model cannot be had. The renderer's scene-object factory; tests put a
// recording factory here.
using AnimModelFactory = COzmObject* (*)(const char* model, const char* objectName);
extern AnimModelFactory g_pfnNewAnimModel;

// Largest roll of Lean, degrees.
extern const float g_fMaxLean;

// Where screen points are taken: the client's module camera and its GUI
// manager's screen size in pixels. The client installs both; null: no
// camera (no screen point can be had), and a 0 by 0 screen.
struct CQVCAnimScreen {
    COzmObject* (*GetCamera)() = nullptr;
    void (*GetScreenSize)(int* width, int* height) = nullptr;

    // The camera when it is one; null otherwise.
    COzmCamera* Camera() const;
    void ScreenSize(int* width, int* height) const;
    // x and y of out become the point's place in GUI pixels; 1 when the
    // point lies in front of the camera, 2 behind it.
    static int Project(COzmCamera* camera, const Vector& point, int width, int height, Vector& out);
};
extern CQVCAnimScreen g_cQVCAnimScreen;

class CQVCAnimBase : public CQVAnimBase {
public:
    static constexpr unsigned char kMainModel = 255;
    static constexpr int kHiliteSlots = 5;
    static constexpr int kRememberedColours = 10;
    // A resource name lower-cased for the renderer.
    static std::string LowerName(const CResRef& name);

    // Renderer play flags.
    static constexpr int kPlayOnce = 1;
    static constexpr int kPlayOverlay = 8;
    static constexpr int kStopNamed = 0x80;
    static constexpr int kFinishCycle = 0x400;

    CQVCAnimBase();
    // Removes the shadow blob, then unloads the model.
    ~CQVCAnimBase() override;

    virtual void AttachToScene(COzmScene* scene);
    // Part 255 is the main model; null for any other part or without one.
    virtual COzmObject* GetModel(unsigned char part);
    virtual int LoadModel(const CResRef& name, unsigned char part);
    virtual int ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, int remember);
    virtual int ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember);
    virtual int ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, unsigned count,
                               unsigned short* colours, int remember, unsigned start);
    virtual int ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count,
                               unsigned short* colours, int remember, unsigned start);
    virtual int RestoreTexture();
    virtual int RestoreTexture(unsigned char part);
    virtual int EnableBumpedOutShell(const CResRef& texture, float thickness);
    virtual int DisableBumpedOutShell();
    virtual int SetMotionBlur(int on);
    virtual int SetMaxMotionBlurLength(float length);
    // Milliseconds; 0 when the model does not have or play the animation.
    virtual float GetAnimationLength(uint16_t animation);
    virtual float GetAnimationTime(uint16_t animation);
    // The model's name of the animation; empty when unknown.
    virtual CQelString GetAnimationName(uint16_t animation);
    virtual int SetOverlayAnimation(uint16_t animation, int overlay);
    virtual int GetOverlayAnimation(uint16_t animation);
    virtual int GetOverlayAnimationPlaying(uint16_t animation);
    virtual int AnimationExists(uint16_t animation);
    // flags: 2 when the model was just moved in or out of its place.
    virtual int SetAnimation(uint16_t animation, float speed, int flags, float start);
    virtual int SetAnimationOnSubObject(unsigned char part, uint16_t animation, float speed, int flags, float start);
    virtual int SetAnimationVisemes(float* keys, float* values, int count, float rate);
    virtual int SetOrientation(const Vector& facing);
    virtual int SetOrientation(const Quaternion& orientation);
    virtual int SetPosition(const Vector& position);
    virtual void SetAlwaysRender(int on);
    virtual void SetInCutscene(int on);
    virtual void UnloadModel();
    virtual void UnloadModel(unsigned char part);
    virtual int Wield(uint64_t itemId, const CQelString& hook, unsigned char hand, float scale);
    virtual void HideWieldedItems(const CResRef& right, const CResRef& left);
    virtual void ShowWieldedItems();
    virtual void HideHeadItem();
    virtual void ShowHeadItem();
    virtual void SetWieldLimited(int on);
    virtual int SetAlpha(float alpha, unsigned char part);
    virtual int SetEnvMap(int on, int remember, const CResRef& texture);
    virtual int SetEnvMap(unsigned char part, int on, int remember, const CResRef& texture);
    virtual int RestoreEnvMap();
    virtual int ApplyShadowBlob(const CQelString& model);
    virtual void RemoveShadowBlob();
    virtual void ShowShadowBlob(int force);
    virtual void HideShadowBlob();
    virtual void SetShadowBlobOrientation(const Quaternion& orientation);
    virtual void TurnOnShadows();
    virtual void TurnOffShadows();
    virtual Quaternion GetOrientation();
    virtual void UpdateSound(int on);
    virtual int AddAnimationFlag(int flag);
    virtual int RemoveAnimationFlag(int flag);
    virtual void SetLean(float value);
    virtual void Lean();
    // The row of the "Animations" table that plays the server id; ids the
    // mapping does not list come back unchanged.
    virtual int ServerToClientAnimation(uint16_t animation);
    virtual void EnableDistortion();
    virtual void DisableDistortion();
    virtual void SetHeadItem(uint64_t itemId);
    virtual int SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start);
    virtual int SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part, uint16_t animation,
                                                float speed, int flags, float start);

    int Hilite(const Vector& colour, unsigned char slot, int extra);
    void RefreshHilite();
    int UnHilite(unsigned char slot);
    int SetOverlayAnimation(COzmObject* model, uint16_t animation, int overlay);
    int AddAnimationFlagInternal(COzmObject* model, int flag);
    int RemoveAnimationFlagInternal(COzmObject* model, int flag);
    void SetGroundTilt(const Vector& normal, const Vector& facing);
    // The screen rectangle of the model's box in GUI pixels; 0, with the
    // extent unchanged, without a model or a camera or when a corner of the
    // box lies on or behind the camera's near clip plane.
    virtual int GetBoundingRect(CQVGuiExtent& extent);
    int GetBoundingRect(COzmObject* model, CQVGuiExtent& extent);
    // The centre of the model's box in GUI pixels (x and y of out); 0
    // without a model or a camera, else 1 in front of the camera, 2 behind.
    virtual int GetCenterPoint(Vector& out);

    // The "Name" cell of the "Animations" row, or empty.
    static CQelString AnimationRowName(int row);
    // "cutNNN" with the range's suffix for ids in the four cut-scene ranges;
    // empty for any other id.
    static CQelString CutSceneAnimationName(uint16_t animation);
    // The two fixed maps of the kind-0 wrapper: creature type 1, and every
    // other owner. -1 when the id has no fixed row.
    static int FixedCreatureRow(uint16_t animation);
    static int FixedOtherRow(uint16_t animation);

    uint16_t m_nRememberedColours[kRememberedColours];
    uint8_t m_nColourCount;
    uint8_t m_nColourStart;
    CResRef m_cRememberedTexture;
    int32_t m_bColoursUsed;
    CResRef m_cRememberedEnvMap;
    int32_t m_bEnvMapOn;
    Vector m_vHiliteColours[kHiliteSlots];
    int32_t m_bHiliteActive[kHiliteSlots];
    int32_t m_nHiliteExtra[kHiliteSlots];
    COzmObject* m_pModel;
    COzmObject* m_pShadowBlob;
    float m_fAlpha;
    uint8_t m_nKind;
    // 0 none, 1 to 9 by weapon, 8 both hands empty; set by the creature.
    uint8_t m_nWeaponWieldClass;
    // 1 or 2, set by the creature; 0 for other owners.
    uint8_t m_nCreatureType;
    uint8_t m_nWeaponType;
    uint8_t m_nSpecialWalkAnimation;
    int32_t m_bRunLooksAwful;
    uint8_t m_bGlowbladeWielded;
    int32_t m_bUnarmedFeat;
    int32_t m_nCreatureValue;
    int32_t m_nDestroyedModelChoice;
    int32_t m_bShadowBlobAttached;
    float m_fLean;  // degrees
    int32_t m_nPoweredWeapons;
    Quaternion m_qGroundTilt;

protected:
    // Makes the main model under the object name and remembers its name as
    // the texture; 0 when it cannot be made.
    int CreateMainModel(const CResRef& name, const char* objectName);
    // Plays a name on the model, null or not.
    static int Play(COzmObject* model, const CQelString& name, float speed, int flags, float start);
    // Stops every animation of the model.
    static int StopAll(COzmObject* model);

private:
    int ReplayColours(COzmObject* model);
};
