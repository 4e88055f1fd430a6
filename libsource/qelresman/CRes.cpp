/*
 * Gives each resource its starting state and passes requests, demands and releases on to
 * g_pQelResMan, which does the work and must therefore be set before those calls. The rest names
 * an attached resource through its key entry, so that a reader refusing the data can report which
 * file is at fault.
 */
#include "CRes.h"

#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelResMan.h"

// A new resource is unattached, holds no data and asks for no extra buffer room; a derived
// constructor can set the room flags afterwards, as CRes4PC and CResDDS do.
CRes::CRes()
    : m_nDemands(0),
      m_nRequests(0),
      m_nID(kNoId),
      m_nStatus(0),
      m_pResource(nullptr),
      m_nSize(0),
      m_pKeyEntry(nullptr),
      m_nRefs(0),
      m_bAllocHeaderData(0),
      m_bAllocTrailingData(0),
      m_pReleasePrev(nullptr),
      m_pReleaseNext(nullptr),
      m_pQueuePrev(nullptr),
      m_pQueueNext(nullptr),
      m_bOnReleaseList(0),
      m_bQueued(0),
      m_bOwnsData(0) {}

CRes::~CRes() {
    // Unlike the forwarding calls below, destruction also works when there is no manager.
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->OnResDestroyed(this);
    }
}

int CRes::Request() {
    return g_pQelResMan->Request(this);
}

int CRes::CancelRequest() {
    return g_pQelResMan->CancelRequest(this);
}

void* CRes::Demand() {
    return g_pQelResMan->Demand(this);
}

uint32_t CRes::Release() {
    return g_pQelResMan->Release(this);
}

void CRes::Dump(int unused) {
    g_pQelResMan->Dump(this, unused);
}

int CRes::ReadRaw(int size, char* buffer) {
    return g_pQelResMan->ReadRaw(this, size, buffer);
}

int CRes::GetResRef(CResRef& name, unsigned short& type) const {
    // When this returns 0, name and type are left as the caller set them.
    if (m_pKeyEntry == nullptr) {
        return 0;
    }
    name = m_pKeyEntry->m_cResRef;
    type = m_pKeyEntry->m_nType;
    return 1;
}

std::string CRes::DataFileName() const {
    CResRef name;
    unsigned short type = 0;
    if (!GetResRef(name, type)) {
        return std::string();
    }
    std::string file = name.GetResRefStr();
    const char* extension = g_pQelBase != nullptr ? g_pQelBase->GetResourceExtension(type).CStr() : "";
    // A type with no extension gives the bare name, without a trailing dot.
    if (*extension != '\0') {
        file += '.';
        file += extension;
    }
    return file;
}

void CRes::ReportDataFault(int line, const char* source, const std::string& place, const std::string& reason) const {
    // Bytes the game was handed without a name are no file a modder can mend.
    const std::string file = DataFileName();
    if (!file.empty()) {
        CQelDebug::DataWarning(line, source, file.c_str(), place.c_str(), reason.c_str());
    }
}
