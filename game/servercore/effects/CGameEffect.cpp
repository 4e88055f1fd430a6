#include "CGameEffect.h"

#include "CResGFF.h"

namespace {
const uint64_t kInvalidId = 0x7F000000;
// Entries read from each saved parameter list. Effects use a handful of
// each kind; a file may point many effects at one struct, so an unbounded
// list would be read (and held) once per effect.
const uint32_t kMaxLoadedParameters = 64;

template <typename T>
void Grow(CQelArrayList<T>& list, int index, T fill) {
    while (list.m_nCount <= index) {
        list.Add(fill);
    }
}
}  // namespace

uint64_t CGameEffect::s_nNextID = 1;

CGameEffect::CGameEffect(int newId)
    : m_nID(0),
      m_nType(0),
      m_nSubType(0),
      m_fDuration(0.0f),
      m_nExpiryCalendarDay(0),
      m_nExpiryTimeOfDay(0),
      m_oidCreator(kInvalidId),
      m_nSpellId(-1),
      m_bExpose(0),
      m_bSkipOnLoad(0) {
    if (newId != 0) {
        m_nID = s_nNextID++;
        m_bExpose = 1;
    }
}

CGameEffect::~CGameEffect() = default;

int32_t CGameEffect::GetInteger(int index) const {
    return index >= 0 && index < m_nParamInteger.m_nCount ? m_nParamInteger[index] : 0;
}

void CGameEffect::SetInteger(int index, int32_t value) {
    if (index < 0) {
        return;
    }
    Grow(m_nParamInteger, index, 0);
    m_nParamInteger[index] = value;
}

float CGameEffect::GetFloat(int index) const {
    return index >= 0 && index < m_fParamFloat.m_nCount ? m_fParamFloat[index] : 0.0f;
}

void CGameEffect::SetFloat(int index, float value) {
    if (index < 0) {
        return;
    }
    Grow(m_fParamFloat, index, 0.0f);
    m_fParamFloat[index] = value;
}

CQelString CGameEffect::GetString(int index) const {
    return index >= 0 && index < m_sParamString.m_nCount ? m_sParamString[index] : CQelString();
}

void CGameEffect::SetString(int index, const CQelString& value) {
    if (index < 0) {
        return;
    }
    Grow(m_sParamString, index, CQelString());
    m_sParamString[index] = value;
}

uint64_t CGameEffect::GetObjectID(int index) const {
    return index >= 0 && index < m_oidParamObjectID.m_nCount ? m_oidParamObjectID[index] : kInvalidId;
}

void CGameEffect::SetObjectID(int index, uint64_t id) {
    if (index < 0) {
        return;
    }
    Grow(m_oidParamObjectID, index, kInvalidId);
    m_oidParamObjectID[index] = id;
}

void CGameEffect::SetExpiryTime(uint32_t day, uint32_t time) {
    m_nExpiryCalendarDay = day;
    m_nExpiryTimeOfDay = time;
}

void CGameEffect::GetExpiryTime(uint32_t* day, uint32_t* time) const {
    *day = m_nExpiryCalendarDay;
    *time = m_nExpiryTimeOfDay;
}

void CGameEffect::CopyEffect(const CGameEffect* source, int headerOnly) {
    if (source == nullptr || source == this) {
        return;
    }
    if (m_nID == 0) {
        m_nID = source->m_nID;
    }
    m_nType = source->m_nType;
    m_nSubType = source->m_nSubType;
    m_bExpose = source->m_bExpose;
    m_fDuration = source->m_fDuration;
    m_nExpiryCalendarDay = source->m_nExpiryCalendarDay;
    m_nExpiryTimeOfDay = source->m_nExpiryTimeOfDay;
    m_oidCreator = source->m_oidCreator;
    m_nSpellId = source->m_nSpellId;
    if (headerOnly != 0) {
        m_nParamInteger.SetSize(0);
        Grow(m_nParamInteger, source->m_nParamInteger.m_nCount - 1, 0);
        return;
    }
    m_nParamInteger = source->m_nParamInteger;
    m_fParamFloat = source->m_fParamFloat;
    m_sParamString = source->m_sParamString;
    m_oidParamObjectID = source->m_oidParamObjectID;
}

int CGameEffect::SaveGameEffect(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldDWORD64(s, m_nID, "Id");
    gff->WriteFieldWORD(s, m_nType, "Type");
    gff->WriteFieldWORD(s, m_nSubType, "SubType");
    gff->WriteFieldFLOAT(s, m_fDuration, "Duration");
    gff->WriteFieldDWORD(s, m_nExpiryCalendarDay, "ExpireDay");
    gff->WriteFieldDWORD(s, m_nExpiryTimeOfDay, "ExpireTime");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidCreator), "CreatorId");
    gff->WriteFieldINT(s, m_nSpellId, "SpellId");
    gff->WriteFieldINT(s, m_bExpose, "IsExposed");
    gff->WriteFieldINT(s, m_bSkipOnLoad, "SkipOnLoad");
    CResList list;
    CResStruct element;
    gff->AddList(&list, s, "IntList");
    for (int i = 0; i < m_nParamInteger.m_nCount; ++i) {
        gff->AddListElement(&element, &list, 3);
        gff->WriteFieldINT(&element, m_nParamInteger[i], "Value");
    }
    gff->AddList(&list, s, "FloatList");
    for (int i = 0; i < m_fParamFloat.m_nCount; ++i) {
        gff->AddListElement(&element, &list, 4);
        gff->WriteFieldFLOAT(&element, m_fParamFloat[i], "Value");
    }
    gff->AddList(&list, s, "StringList");
    for (int i = 0; i < m_sParamString.m_nCount; ++i) {
        gff->AddListElement(&element, &list, 5);
        gff->WriteFieldCQelString(&element, m_sParamString[i], "Value");
    }
    gff->AddList(&list, s, "ObjectList");
    for (int i = 0; i < m_oidParamObjectID.m_nCount; ++i) {
        gff->AddListElement(&element, &list, 6);
        gff->WriteFieldDWORD(&element, static_cast<uint32_t>(m_oidParamObjectID[i]), "Value");
    }
    return 1;
}

namespace {
// Calls read(element) for each element of the list, at most kMaxLoadedParameters.
template <typename Read>
void ReadList(CResGFF* gff, CResStruct* s, const char* label, Read read) {
    CResList list;
    if (!gff->GetList(&list, s, label)) {
        return;
    }
    uint32_t count = gff->GetListCount(&list);
    if (count > kMaxLoadedParameters) {
        count = kMaxLoadedParameters;
    }
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        read(&element);
    }
}
}  // namespace

int CGameEffect::LoadGameEffect(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nID = gff->ReadFieldDWORD64(s, "Id", found);
    m_nType = gff->ReadFieldWORD(s, "Type", found);
    m_nSubType = gff->ReadFieldWORD(s, "SubType", found);
    m_fDuration = gff->ReadFieldFLOAT(s, "Duration", found);
    m_nExpiryCalendarDay = gff->ReadFieldDWORD(s, "ExpireDay", found);
    m_nExpiryTimeOfDay = gff->ReadFieldDWORD(s, "ExpireTime", found);
    m_oidCreator = gff->ReadFieldDWORD(s, "CreatorId", found, static_cast<uint32_t>(kInvalidId));
    m_nSpellId = gff->ReadFieldINT(s, "SpellId", found, -1);
    m_bExpose = gff->ReadFieldINT(s, "IsExposed", found);
    m_bSkipOnLoad = gff->ReadFieldINT(s, "SkipOnLoad", found);
    m_nParamInteger.SetSize(0);
    m_fParamFloat.SetSize(0);
    m_sParamString.SetSize(0);
    m_oidParamObjectID.SetSize(0);
    ReadList(gff, s, "IntList",
             [&](CResStruct* e) { m_nParamInteger.Add(gff->ReadFieldINT(e, "Value", found)); });
    ReadList(gff, s, "FloatList",
             [&](CResStruct* e) { m_fParamFloat.Add(gff->ReadFieldFLOAT(e, "Value", found)); });
    ReadList(gff, s, "StringList",
             [&](CResStruct* e) { m_sParamString.Add(gff->ReadFieldCQelString(e, "Value", found)); });
    ReadList(gff, s, "ObjectList", [&](CResStruct* e) {
        m_oidParamObjectID.Add(gff->ReadFieldDWORD(e, "Value", found, static_cast<uint32_t>(kInvalidId)));
    });
    return 1;
}
