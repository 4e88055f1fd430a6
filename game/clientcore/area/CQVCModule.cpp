// The client module's data, load from the server's module information, the
// frame and the time of day.
#include "CQVCModule.h"

#include <cstring>

#include "COzmCamera.h"
#include "COzmObject.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCAreaServices.h"
#include "CQVCMessage.h"
#include "CQVCObjectServices.h"
#include "CQVGuiManager.h"
#include "CQelResMan.h"
#include "CWorldTimer.h"

namespace {

// A plain file name: no folder, drive or parent step in it.
bool PlainFileName(const char* name) {
    // Rejects null and empty names too. "tiles01" passes; "../tiles01", "C:tiles01" and "a/b" do
    // not. LoadModule relies on this before it joins the name to "HAK:".
    return name != nullptr && name[0] != '\0' && std::strpbrk(name, "/\\:") == nullptr &&
           std::strstr(name, "..") == nullptr;
}

}  // namespace

// Starts without area or camera; LoadModule creates both. The five minutes per hour hold until a
// module message replaces them, and m_fSecondsPerHour stays 0 until SetTimeOfDayState works it
// out.
CQVCModule::CQVCModule()
    : m_pCamera(nullptr),
      m_bOwnsCamera(0),
      m_pArea(nullptr),
      m_nMinutesPerHour(5),
      m_nCurrentYear(1340),
      m_nCurrentMonth(1),
      m_nCurrentDay(1),
      m_nCurrentHour(0),
      m_nDawnHour(0),
      m_nDuskHour(0),
      m_nTimeOfDayState(0),
      m_fTimeOfDayElapsed(0.0f),
      m_fSecondsPerHour(0.0f) {}

// The area is unloaded and deleted while the camera still exists. The camera is deleted only when
// LoadModule created it, through its COzmCamera pointer if it has one.
CQVCModule::~CQVCModule() {
    m_sDisplayName = CQelString();
    if (m_pArea != nullptr) {
        m_pArea->UnloadArea();
        delete m_pArea;
    }
    if (m_bOwnsCamera) {
        if (COzmCamera* camera = Camera())
            delete camera;
        else
            delete m_pCamera;
    }
    delete m_pAnimatedCamera;
    m_cSavedSettings.m_pTarget.Set(nullptr);
}

// Returns 1 on success and 0 on failure. The area from an earlier load is torn down first, whereas
// an existing camera is kept and reused. The reads below must stay in the order the message was
// written: name, display name, minutes per hour, then two resource names.
int CQVCModule::LoadModule(CQVCMessage* message) {
    if (message == nullptr) {
        return 0;
    }
    if (m_pArea != nullptr) {
        m_pArea->UnloadArea();
        delete m_pArea;
    }
    m_pArea = new CQVCArea();
    if (m_pCamera == nullptr) {
        COzmCamera* camera = NewCOzmCamera("camera");
        if (camera == nullptr) {
            // Clears the pointer as well, since Update and the destructor take a non-null m_pArea
            // for a live area.
            delete m_pArea;
            m_pArea = nullptr;
            return 0;
        }
        m_pCamera = camera->AsCOzmObject();
        // Marks the camera as the module's own, which is what lets the destructor and
        // DropAreaAndCamera delete it.
        m_bOwnsCamera = 1;
    }
    if (COzmCamera* camera = Camera()) {
        camera->SetClipDist(0.1f, 10000.0f);
    }
    SetOptionsCameraMode(QV_CAMERA_MODE_FOLLOW);

    CQelString name = message->ReadCQelString();
    CQelString display = message->ReadCQelLocStringClient();
    const uint8_t minutesPerHour = message->ReadBYTE();
    const CResRef resourceFile = message->ReadCResRef();
    const CResRef second = message->ReadCResRef();
    // The whole body is read before anything of it is used: a body that is
    // not exact changes nothing outside the module.
    if (message->MessageReadOverflow() || message->MessageReadUnderflow()) {
        DropAreaAndCamera();
        return 0;
    }
    m_sModuleName = name;
    m_sDisplayName = display;
    m_cResourceFile = resourceFile;
    m_cSecondResRef = second;
    m_nMinutesPerHour = minutesPerHour;
    const CQVCObjectServices& s = g_cQVCObjectServices;
    if (CWorldTimer* timer = s.GetWorldTimer != nullptr ? s.GetWorldTimer() : nullptr) {
        timer->SetMinutesPerHour(minutesPerHour);
    }
    // An invalid resource name means the module brings no extra resource file, and loading goes
    // on. With a valid one, a refused name, a missing resource manager or a failed add makes the
    // whole load fail.
    if (resourceFile.IsValid()) {
        // The name comes from the module's data and becomes part of a path:
        // only a plain file name may.
        const CQelString file(resourceFile.GetResRefStr());
        if (!PlainFileName(file.CStr()) || g_pQelResMan == nullptr ||
            !g_pQelResMan->AddEncapsulatedResourceFile(CQelString("HAK:") + file, 2)) {
            DropAreaAndCamera();
            return 0;
        }
    }
    const CQVCAreaServices& area = g_cQVCAreaServices;
    if (area.SetLoadBarProgress != nullptr) {
        const int steps = area.GetLoadStep != nullptr ? area.GetLoadStep(1) + area.GetLoadStep(0) : 0;
        area.SetLoadBarProgress(steps, 1);
    }
    if (area.UpdateScreen != nullptr) {
        area.UpdateScreen(1.0f / 30.0f);
    }
    return 1;
}

// Undoes the start of LoadModule after a failure. The area is deleted without UnloadArea because
// it was only just constructed. A camera the module does not own is merely forgotten. Both
// pointers end up null, which turns Update into a no-op.
void CQVCModule::DropAreaAndCamera() {
    if (m_bOwnsCamera) {
        COzmCamera* camera = Camera();
        if (camera != nullptr)
            delete camera;
        else
            delete m_pCamera;
    }
    m_pCamera = nullptr;
    m_bOwnsCamera = 0;
    delete m_pArea;
    m_pArea = nullptr;
}

void CQVCModule::Update(float seconds) {
    if (m_pArea == nullptr || m_pCamera == nullptr) {
        return;
    }
    // SetCameraFollow raises this request. It is served once and cleared even when no clear view
    // was found, so the search does not repeat every frame.
    if (m_bClearViewRequest) {
        float yaw = 0.0f;
        float pitch = 0.0f;
        if (FindClearView(seconds, &yaw, &pitch) && BuiltInFollow() != nullptr) {
            SetBuiltIn("yaw", yaw);
            SetBuiltIn("pitch", pitch);
        }
        m_bClearViewRequest = 0;
    }
    const CQVCObjectServices& s = g_cQVCObjectServices;
    // Time of day stands still while a pause is active; without a pause service the game counts as
    // running.
    if (s.GetActivePauseState == nullptr || s.GetActivePauseState() == 0) {
        m_fTimeOfDayElapsed += seconds;
    }
    m_pArea->Update(seconds);
    CQVGuiManager* gui = s.GetGuiManager != nullptr ? s.GetGuiManager() : nullptr;
    // A full-screen panel hides the scene, so drawing is skipped, but the area above has already
    // been updated.
    if (gui != nullptr && gui->GetFullScreenPanelCount() > 0) {
        return;
    }
    if (COzmCamera* camera = Camera()) {
        camera->RenderScene();
    }
}

CQVMiniGame* CQVCModule::GetMiniGame() {
    return m_pArea != nullptr ? m_pArea->m_pMiniGame : nullptr;
}

// Applies the light for the state on every call, but refreshes the sounds only when the state
// changes. A state outside 1 to 4 leaves the light alone and is still stored.
void CQVCModule::SetTimeOfDayState(uint8_t state, uint32_t elapsedMs) {
    if (m_pArea != nullptr) {
        switch (state) {
            case 1:
                m_pArea->SetAsDay();
                break;
            case 2:
                m_pArea->SetAsNight();
                break;
            // Dawn is set on top of night, and dusk below on top of day, so the order of the two
            // calls matters.
            case 3:
                m_pArea->SetAsNight();
                m_pArea->SetAsDawn();
                break;
            case 4:
                m_pArea->SetAsDay();
                m_pArea->SetAsDusk();
                break;
            default:
                break;
        }
    }
    if (state != m_nTimeOfDayState) {
        // Stored before the sounds are told, so that the new state is already in place when they
        // update.
        m_nTimeOfDayState = state;
        if (m_pArea != nullptr) {
            m_pArea->UpdateSoundObjectsTimeOfDay();
            if (m_pArea->m_pAmbientSound != nullptr) {
                m_pArea->m_pAmbientSound->UpdateTimeOfDay();
            }
        }
    }
    // Restarts the count that Update adds to: 1500 ms becomes 1.5 seconds. At 5 minutes per hour
    // the next line gives 300 seconds.
    m_fTimeOfDayElapsed = static_cast<float>(elapsedMs) / 1000.0f;
    m_fSecondsPerHour = static_cast<float>(m_nMinutesPerHour) * 60.0f;
}
