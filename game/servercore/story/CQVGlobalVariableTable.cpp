#include "CQVGlobalVariableTable.h"

CQVGlobalVariableTable::CQVGlobalVariableTable() = default;

CQVGlobalVariableTable::~CQVGlobalVariableTable() = default;

int CQVGlobalVariableTable::GetValueNumber(const CQelString& name, char& value) const {
    for (const Number& number : m_lstNumbers) {
        if (number.m_sName == name) {
            value = number.m_nValue;
            return 1;
        }
    }
    value = 0;
    return 0;
}

int CQVGlobalVariableTable::SetValueNumber(const CQelString& name, char value) {
    for (Number& number : m_lstNumbers) {
        if (number.m_sName == name) {
            number.m_nValue = value;
            return 1;
        }
    }
    m_lstNumbers.push_back(Number{name, value});
    return 1;
}
