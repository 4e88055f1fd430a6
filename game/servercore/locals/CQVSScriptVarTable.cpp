/*
 * Keeps an object's script variables in one flat array, saves and loads them, and passes certain
 * integers on to a creature's journal. Getters and setters all go through MatchIndex, which finds
 * a variable by name and type and, for setters, creates it. Loading uses the same setters, so it
 * follows the same rules as a script write and also reaches the journal. The array's elements hold
 * bare pointers to string and location values, and the table frees these itself. For loaded
 * integers to reach the journal, m_pOwnerCreature must be set before LoadVarTable runs.
 */
#include "CQVSScriptVarTable.h"

#include <algorithm>
#include <cstring>

#include "CQVSCreature.h"
#include "CQVSJournal.h"
#include "CResGFF.h"

namespace {

const char kJournalPrefix[] = "VQ_JOURNAL";
const int kJournalPrefixLength = 10;
// Index of the letter that picks the journal field. The prefix fills indexes 0 to 9, and the
// character at index 10 is not checked.
const int kJournalSelector = 11;
const int kMaxJournalTag = 128;

}  // namespace

CQVSScriptVarTable::CQVSScriptVarTable() = default;

CQVSScriptVarTable::~CQVSScriptVarTable() {
    for (int i = 0; i < m_lVariables.m_nCount; ++i) {
        FreeValue(m_lVariables[i]);
    }
}

// CQVSScriptVar has no destructor, so dropping an element frees nothing and this must run first.
// Type decides which union member is live; clearing the widest one leaves no stale pointer behind.
void CQVSScriptVarTable::FreeValue(CQVSScriptVar& variable) {
    if (variable.m_nType == CQVSScriptVar::TYPE_STRING) {
        delete variable.m_pString;
    } else if (variable.m_nType == CQVSScriptVar::TYPE_LOCATION) {
        delete variable.m_pLocation;
    }
    variable.m_nObject = 0;
}

// Searches from the front, comparing type as well as name, so an integer and a string may share a
// name. The result points into the array: use it before the next variable is added or removed.
CQVSScriptVar* CQVSScriptVarTable::MatchIndex(const CQelString& name, uint32_t type, int create) {
    for (int i = 0; i < m_lVariables.m_nCount; ++i) {
        CQVSScriptVar& variable = m_lVariables[i];
        if (variable.m_nType == type && std::strcmp(variable.m_sName.CStr(), name.CStr()) == 0) {
            return &variable;
        }
    }
    if (!create) {
        return nullptr;
    }
    // Strings and locations get their value object at once, so getters and setters can follow the
    // pointer without a null check. Create only the five listed types, since SaveVarTable treats
    // anything else as a location.
    CQVSScriptVar variable;
    variable.m_sName = name;
    variable.m_nType = type;
    if (type == CQVSScriptVar::TYPE_STRING) {
        variable.m_pString = new CQelString();
    } else if (type == CQVSScriptVar::TYPE_LOCATION) {
        variable.m_pLocation = new CScriptLocation();
    }
    // The copy in the array takes over the pointer; the local variable frees nothing when it goes
    // out of scope.
    m_lVariables.Add(variable);
    return &m_lVariables[m_lVariables.m_nCount - 1];
}

void CQVSScriptVarTable::DeleteIndex(const CQelString& name, uint32_t type) {
    for (int i = 0; i < m_lVariables.m_nCount; ++i) {
        CQVSScriptVar& variable = m_lVariables[i];
        if (variable.m_nType == type && std::strcmp(variable.m_sName.CStr(), name.CStr()) == 0) {
            // The value has to be freed before the element goes, as the array holds the only
            // pointer to it.
            FreeValue(variable);
            m_lVariables.DelIndex(i);
            return;
        }
    }
}

int32_t CQVSScriptVarTable::GetInt(const CQelString& name) {
    CQVSScriptVar* variable = MatchIndex(name, CQVSScriptVar::TYPE_INT, 0);
    return variable != nullptr ? variable->m_nInt : 0;
}

float CQVSScriptVarTable::GetFloat(const CQelString& name) {
    CQVSScriptVar* variable = MatchIndex(name, CQVSScriptVar::TYPE_FLOAT, 0);
    return variable != nullptr ? variable->m_fFloat : 0.0f;
}

CQelString CQVSScriptVarTable::GetString(const CQelString& name) {
    CQVSScriptVar* variable = MatchIndex(name, CQVSScriptVar::TYPE_STRING, 0);
    return variable != nullptr ? *variable->m_pString : CQelString();
}

uint64_t CQVSScriptVarTable::GetObjectA(const CQelString& name) {
    CQVSScriptVar* variable = MatchIndex(name, CQVSScriptVar::TYPE_OBJECT, 0);
    // A missing variable gives kInvalidObject and not 0, unlike the numeric getters.
    return variable != nullptr ? variable->m_nObject : kInvalidObject;
}

// Hands out a copy, so changing the result does not touch the table. A missing variable gives a
// default location.
CScriptLocation CQVSScriptVarTable::GetLocation(const CQelString& name) {
    CScriptLocation location;
    CQVSScriptVar* variable = MatchIndex(name, CQVSScriptVar::TYPE_LOCATION, 0);
    if (variable != nullptr) {
        location.CopyScriptLocation(variable->m_pLocation);
    }
    return location;
}

void CQVSScriptVarTable::SetInt(const CQelString& name, int32_t value, int loading) {
    // The variable is stored whether or not the journal accepts the name; the journal update comes
    // on top.
    MatchIndex(name, CQVSScriptVar::TYPE_INT, 1)->m_nInt = value;
    UpdateJournal(name, value, loading);
}

void CQVSScriptVarTable::SetFloat(const CQelString& name, float value) {
    MatchIndex(name, CQVSScriptVar::TYPE_FLOAT, 1)->m_fFloat = value;
}

void CQVSScriptVarTable::SetString(const CQelString& name, const CQelString& value) {
    *MatchIndex(name, CQVSScriptVar::TYPE_STRING, 1)->m_pString = value;
}

void CQVSScriptVarTable::SetObject(const CQelString& name, uint64_t value) {
    MatchIndex(name, CQVSScriptVar::TYPE_OBJECT, 1)->m_nObject = value;
}

void CQVSScriptVarTable::SetLocation(const CQelString& name, const CScriptLocation& value) {
    MatchIndex(name, CQVSScriptVar::TYPE_LOCATION, 1)->m_pLocation->CopyScriptLocation(&value);
}

// Reads the name as prefix, one free character, selector letter, and a tag at an offset that
// depends on the letter. In "VQ_JOURNAL_Exxxxq1" the letter at index 11 is "E", the tag starts at
// 16 and is "q1". The characters between letter and tag are not checked. Names that do not fit are
// left as plain variables.
void CQVSScriptVarTable::UpdateJournal(const CQelString& name, int32_t value, int loading) {
    const int length = static_cast<int>(std::strlen(name.CStr()));
    // The selector at index 11 must lie inside the name, and so must the
    // start of the tag it selects.
    if (m_pOwnerCreature == nullptr || length <= kJournalSelector ||
        std::strncmp(name.CStr(), kJournalPrefix, kJournalPrefixLength) != 0) {
        return;
    }
    CQVSJournal* journal = m_pOwnerCreature->GetJournal();
    if (journal == nullptr) {
        return;
    }
    int tagStart = 0;
    switch (name[kJournalSelector]) {
        case 'E':
            tagStart = 16;
            break;
        case 'D':
        case 'T':
            tagStart = 15;
            break;
        case 'P':
            tagStart = 18;
            break;
        default:
            return;
    }
    // A name that stops at or before the tag's offset has no tag, and the subtraction below would
    // not give a positive length.
    if (tagStart >= length) {
        return;
    }
    const CQelString tag(name.CStr() + tagStart, std::min(length - tagStart, kMaxJournalTag));
    // State, date and time take the value as unsigned, so -1 arrives as 4294967295; the picture
    // keeps its sign.
    const uint32_t unsignedValue = static_cast<uint32_t>(value);
    switch (name[kJournalSelector]) {
        case 'E':
            journal->SetState(tag, unsignedValue, loading);
            break;
        case 'D':
            journal->SetDate(tag, unsignedValue, loading);
            break;
        case 'T':
            journal->SetTime(tag, unsignedValue, loading);
            break;
        // Only "P" gets here, since the first switch has returned for every other letter.
        default:
            journal->SetPicture(tag, value, loading);
            break;
    }
}

// Writes one list element per variable, in array order, with its name, type and value. Returns 0
// only when the list cannot be added.
int CQVSScriptVarTable::SaveVarTable(CResGFF* gff, CResStruct* owner) {
    CResList list;
    if (!gff->AddList(&list, owner, "VarTable")) {
        return 0;
    }
    for (int i = 0; i < m_lVariables.m_nCount; ++i) {
        const CQVSScriptVar& variable = m_lVariables[i];
        CResStruct element;
        gff->AddListElement(&element, &list, 0);
        gff->WriteFieldCQelString(&element, variable.m_sName, "Name");
        gff->WriteFieldDWORD(&element, variable.m_nType, "Type");
        switch (variable.m_nType) {
            case CQVSScriptVar::TYPE_INT:
                gff->WriteFieldINT(&element, variable.m_nInt, "Value");
                break;
            case CQVSScriptVar::TYPE_FLOAT:
                gff->WriteFieldFLOAT(&element, variable.m_fFloat, "Value");
                break;
            case CQVSScriptVar::TYPE_STRING:
                gff->WriteFieldCQelString(&element, *variable.m_pString, "Value");
                break;
            case CQVSScriptVar::TYPE_OBJECT:
                // Only the low 32 bits of the id are written, and LoadVarTable widens them again;
                // kInvalidObject fits and survives the round trip.
                gff->WriteFieldDWORD(&element, static_cast<uint32_t>(variable.m_nObject), "Value");
                break;
            // Stands for TYPE_LOCATION, the one type left. A location is a struct of its own under
            // "Value" and not a single field.
            default: {
                CResStruct location;
                gff->AddStructToStruct(&location, &element, "Value", 1);
                variable.m_pLocation->SaveLocation(gff, &location);
                break;
            }
        }
    }
    return 1;
}

// Does not clear the table first. If two elements share a name and type, the later one wins,
// because each goes through a setter.
int CQVSScriptVarTable::LoadVarTable(CResGFF* gff, CResStruct* owner) {
    CResList list;
    // An owner saved without the list is no error; the table stays as it was.
    if (!gff->GetList(&list, owner, "VarTable")) {
        return 1;
    }
    const uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            continue;
        }
        // The readers need this flag, but its result is not consulted, so an element lacking a
        // field is still processed with whatever the reader returns.
        int found = 0;
        const CQelString name = gff->ReadFieldCQelString(&element, "Name", found);
        const uint32_t type = gff->ReadFieldDWORD(&element, "Type", found);
        switch (type) {
            case CQVSScriptVar::TYPE_INT:
                // The 1 tells the journal that this is a restored value and not a new one from a
                // script.
                SetInt(name, gff->ReadFieldINT(&element, "Value", found), 1);
                break;
            case CQVSScriptVar::TYPE_FLOAT:
                SetFloat(name, gff->ReadFieldFLOAT(&element, "Value", found));
                break;
            case CQVSScriptVar::TYPE_STRING:
                SetString(name, gff->ReadFieldCQelString(&element, "Value", found));
                break;
            case CQVSScriptVar::TYPE_OBJECT:
                SetObject(name, gff->ReadFieldDWORD(&element, "Value", found));
                break;
            case CQVSScriptVar::TYPE_LOCATION: {
                CScriptLocation location;
                CResStruct value;
                // If the struct is absent, the variable is still created, with the default
                // location.
                if (gff->GetStructFromStruct(&value, &element, "Value")) {
                    location.LoadLocation(gff, &value);
                }
                SetLocation(name, location);
                break;
            }
            // Skipping unknown types also keeps them out of the array, where SaveVarTable would
            // take them for locations.
            default:
                break;
        }
    }
    return 1;
}
