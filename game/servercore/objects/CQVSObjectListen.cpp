#include "CQVSExpression.h"
#include "CQVSObject.h"
#include "CResGFF.h"

namespace {
const uint32_t kExpressionStructId = 5;
}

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
        SetListenExpression(text, id);
    }
    return 1;
}
