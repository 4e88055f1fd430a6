/*
 * Keeps the clock of the day and night cycle and passes frame time and day state to the area it
 * owns. Update adds the frame's seconds to the time spent in the current state. SetTimeOfDayState
 * replaces that sum with its own value and repeats the area's day or night calls even for an
 * unchanged state, while the sound update needs a changed one.
 */
#include "CQVCModule.h"

#include "COzmObject.h"
#include "CQVCArea.h"

CQVCModule::CQVCModule()
    : m_nCurrentYear(0),
      m_nCurrentMonth(1),
      m_nCurrentDay(1),
      m_nCurrentHour(0),
      m_nDawnHour(0),
      m_nDuskHour(0),
      m_nMinutesPerHour(5),
      m_nTimeOfDayState(0),
      m_fTimeOfDayElapsed(0.0f),
      m_fSecondsPerHour(0.0f),
      m_pArea(nullptr),
      m_pCamera(nullptr),
      m_bOwnsCamera(0) {}

CQVCModule::~CQVCModule() {
    delete m_pArea;
    if (m_bOwnsCamera) {
        delete m_pCamera;
    }
}

void CQVCModule::Update(float seconds) {
    m_fTimeOfDayElapsed += seconds;
    if (m_pArea != nullptr) {
        m_pArea->Update(seconds);
    }
}

void CQVCModule::SetTimeOfDayState(uint8_t state, uint32_t elapsedMs) {
    if (m_pArea != nullptr) {
        switch (state) {
            case 1:
                m_pArea->SetAsDay();
                break;
            case 2:
                m_pArea->SetAsNight();
                break;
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
        m_nTimeOfDayState = state;
        if (m_pArea != nullptr) {
            m_pArea->UpdateSoundObjectsTimeOfDay();
        }
    }
    m_fTimeOfDayElapsed = static_cast<float>(elapsedMs) / 1000.0f;
    // The starting 5 minutes per hour give 300 seconds.
    m_fSecondsPerHour = static_cast<float>(m_nMinutesPerHour) * 60.0f;
}
