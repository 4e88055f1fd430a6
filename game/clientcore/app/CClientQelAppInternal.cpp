#include "CClientQelAppInternal.h"

#include "CNetLayer.h"
#include "CQVGuiManager.h"

CClientQelAppInternal::CClientQelAppInternal()
    : m_bEvilEndingHackInProgress(0),
      m_bInitialized(0),
      m_bInputActive(0),
      m_nMouseHideReasons(0),
      m_aLoadStepShares{0, 0, 0, 0, 0},
      m_nTexturePack(2),
      m_nMouseMode(0),
      m_pGuiManager(nullptr),
      m_pNetLayer(nullptr) {}

CClientQelAppInternal::~CClientQelAppInternal() {
    delete m_pGuiManager;
    delete m_pNetLayer;
}
