/*
 * Lets an object listen for speech through numbered text patterns, and finds the nearest object
 * with a given tag. Patterns are set one by one or loaded from a saved list, with one pattern to
 * an id. When an object speaks, the area's objects within range along x are walked, each is
 * checked for whether it can hear, and its patterns are tried in list order. The first match is
 * sent to the listener as a script event with the id and the matched pieces.
 */
#include <strings.h>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSExpression.h"
#include "CQVSObject.h"
#include "CQVVisibilityNode.h"
#include "CResGFF.h"
#include "CScriptEvent.h"

namespace {
const uint32_t kExpressionStructId = 5;
const uint16_t kScriptEventHeard = 7;
const uint32_t kEventSignal = 10;
}

// An id already in use gets the new text in place of the old, so ids stay unique. A new expression
// is listed before its text is parsed and stays there whatever the parser answers.
int CQVSObject::SetListenExpression(const CQelString& text, int32_t id) {
    for (int i = 0; i < m_lstListenExpressions.m_nCount; ++i) {
        CQVSExpression* expression = m_lstListenExpressions[i];
        if (expression != nullptr && expression->m_nId == id) {
            return expression->ParseString(text);
        }
    }
    CQVSExpression* expression = new CQVSExpression();
    expression->m_nId = id;
    m_lstListenExpressions.Add(expression);
    return expression->ParseString(text);
}

int CQVSObject::SaveListenData(CResGFF* gff, CResStruct* s) {
    if (m_lstListenExpressions.m_nCount == 0) {
        return 1;
    }
    CResList list;
    if (!gff->AddList(&list, s, "ExpressionList")) {
        return 0;
    }
    for (int i = 0; i < m_lstListenExpressions.m_nCount; ++i) {
        const CQVSExpression* expression = m_lstListenExpressions[i];
        CResStruct element;
        // An expression that cannot be written is left out, and the others are still saved.
        if (expression == nullptr || !gff->AddListElement(&element, &list, kExpressionStructId)) {
            continue;
        }
        gff->WriteFieldINT(&element, expression->m_nId, "ExpressionId");
        gff->WriteFieldCQelString(&element, expression->m_sPattern, "ExpressionString");
    }
    return 1;
}

int CQVSObject::LoadListenData(CResGFF* gff, CResStruct* s) {
    CResList list;
    // No list is the normal case for an object saved without expressions, so it counts as success.
    if (!gff->GetList(&list, s, "ExpressionList")) {
        return 1;
    }
    uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        int found = 0;
        int32_t id = gff->ReadFieldINT(&element, "ExpressionId", found, 0);
        CQelString text = gff->ReadFieldCQelString(&element, "ExpressionString", found, CQelString(""));
        // Should an id occur twice in the file, the later text replaces the earlier one.
        SetListenExpression(text, id);
    }
    return 1;
}

// The first matching expression in list order wins; -1 means that none matched.
int CQVSObject::TestListenExpression(const CQelString& text) {
    for (int i = 0; i < m_lstListenExpressions.m_nCount; ++i) {
        CQVSExpression* expression = m_lstListenExpressions[i];
        if (expression != nullptr && expression->TestString(text, 1)) {
            return expression->m_nId;
        }
    }
    return -1;
}

// The list holds its own copy, so the caller's text may go away.
void CQVSObject::AddMatchedExpressionString(const CQelString& text) {
    m_lstMatchedStrings.Add(new CQelString(text));
}

uint64_t CQVSObject::GetNearestObjectByName(const CQelString& tag, float maxDistance) {
    CQVSArea* area = GetArea();
    if (area == nullptr || tag.CStr()[0] == 0) {
        return INVALID_OBJECT_ID;
    }
    // Distances are compared squared, which saves the root: a limit of 10 becomes 100, and an
    // object 6 by 8 away, at exactly 100, is still within it. A limit of 0 means no limit until
    // the first match sets one.
    float bound = maxDistance * maxDistance;
    int limited = maxDistance != 0.0f;
    uint64_t result = INVALID_OBJECT_ID;
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSObject* object = LookUpServerObject(area->m_aGameObjects[i]);
        if (object == nullptr || object->GetAreaId() != m_oidArea || strcasecmp(object->m_sTag.CStr(), tag.CStr()) != 0) {
            continue;
        }
        const Vector d = object->m_vPosition - m_vPosition;
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!limited || squared <= bound || object->m_bForceAlwaysUpdate) {
            result = object->m_idSelf;
            bound = squared;
            limited = 1;
        }
    }
    return result;
}

namespace {

// Whether the listener hears the speaker at that squared distance.
int Hears(CQVSObject* speaker, CQVSObject* listener, float squared, float range, int flag) {
    if (squared > range * range || !listener->m_bListening) {
        return 0;
    }
    CQVSCreature* hearer = listener->AsQVSCreature();
    if (hearer == nullptr) {
        return 1;
    }
    // A creature hears another only through its own visibility list, which must hold the speaker
    // as heard. With the flag set it must also see the speaker or be less than 10 units away, 100
    // being the square of that.
    if (speaker->AsQVSCreature() != nullptr) {
        CQVVisibilityNode* node = hearer->GetVisibleListElement(speaker->m_idSelf);
        if (node == nullptr || !node->GetHeard()) {
            return 0;
        }
        return !flag || node->GetSeen() || squared < 100.0f;
    }
    // For a speaker that is not a creature there is no visibility entry, so the hearer's own
    // listening distance decides.
    const float hearing = hearer->GetListenCheckDistance();
    return squared <= hearing * hearing;
}

}  // namespace

void CQVSObject::BroadcastDialog(const CQelString& text, float range, int flag) {
    CQVSArea* area = GetArea();
    int index = -1;
    // The walk starts at the first object with x at or beyond the left edge of the range and stops
    // past the right edge, which relies on the area keeping its objects sorted by x.
    if (area == nullptr || !area->GetFirstObjectIndiceByX(&index, m_vPosition.x - range) || index < 0) {
        return;
    }
    for (; index < area->m_aGameObjects.m_nCount; ++index) {
        CQVSObject* listener = LookUpServerObject(area->m_aGameObjects[index]);
        if (listener == nullptr || listener->m_vPosition.x > m_vPosition.x + range) {
            break;
        }
        if (listener == this) {
            continue;
        }
        const Vector d = listener->m_vPosition - m_vPosition;
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!Hears(this, listener, squared, range, flag)) {
            continue;
        }
        const int n = listener->TestListenExpression(text);
        if (n < 0) {
            continue;
        }
        // The test gives back only the id, so the expression is looked up again for the pieces it
        // matched.
        CQVSExpression* pattern = nullptr;
        for (int i = 0; i < listener->m_lstListenExpressions.m_nCount; ++i) {
            CQVSExpression* expression = listener->m_lstListenExpressions[i];
            if (expression != nullptr && expression->m_nId == n) {
                pattern = expression;
                break;
            }
        }
        const int matched = pattern != nullptr ? pattern->m_lstMatchedStrings.m_nCount : 0;
        CScriptEvent* event = new CScriptEvent();
        event->m_nType = kScriptEventHeard;
        event->SetInteger(0, matched);
        event->SetInteger(1, n);
        // Piece 0 is not sent, though integer 0 counts it: with 3 pieces, strings 1 and 2 are
        // filled. A null piece goes out as empty text, so the numbers of the others do not shift.
        for (int i = 1; i < matched; ++i) {
            const CQelString* piece = pattern->m_lstMatchedStrings[i];
            event->SetString(i, piece != nullptr ? *piece : CQelString(""));
        }
        PostAIEvent(0, m_idSelf, listener->m_idSelf, kEventSignal, event);
    }
}
