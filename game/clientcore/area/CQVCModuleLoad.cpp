// The client module's load from the server's module information.
#include "COzmCamera.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQelResMan.h"
#include "CWorldTimer.h"
#include "QelNames.h"

// Returns 1 when the module is ready and 0 when the message is missing, badly sized or names a
// resource file that can't be used.
int CQVCModule::LoadModule(CQVCMessage* message) {
    if (message == nullptr) {
        return 0;
    }
    // The reads follow the message's field order. Everything goes into locals first, so a message
    // that is too short or too long leaves the module's fields as they were.
    CQelString name = message->ReadCQelString();
    CQelString display = message->ReadCQelLocStringClient();
    const uint8_t minutesPerHour = message->ReadBYTE();
    const CResRef resourceFile = message->ReadCResRef();
    const CResRef second = message->ReadCResRef();
    if (message->MessageReadOverflow() || message->MessageReadUnderflow()) {
        return 0;
    }
    // The name becomes part of a path: only a plain resource name may.
    if (resourceFile.IsValid() && !QelIsResourceName(resourceFile.GetResRefStr())) {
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
    // An empty resource name is allowed and skips this step. A given name must be added, or the
    // load fails.
    if (resourceFile.IsValid()) {
        if (g_pQelResMan == nullptr || !g_pQelResMan->AddEncapsulatedResourceFile(
                                           CQelString("HAK:") + CQelString(resourceFile.GetResRefStr()), 1)) {
            return 0;
        }
    }
    // Area and camera are created when absent, so a second load keeps the existing ones.
    if (m_pArea == nullptr) {
        m_pArea = new CQVCArea();
    }
    if (m_pCamera == nullptr) {
        COzmCamera* camera = NewCOzmCamera("camera");
        m_pCamera = camera != nullptr ? camera->AsCOzmObject() : nullptr;
        m_bOwnsCamera = 1;
    }
    return 1;
}
