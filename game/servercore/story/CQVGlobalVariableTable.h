#pragma once
#include <vector>

#include "CQelString.h"

// The story's global variables. Only the signed 8-bit numbers are held so
// far, each name known once it has been set; the catalogue, the other types
// and saving are built with the story state.
class CQVGlobalVariableTable {
public:
    CQVGlobalVariableTable();
    virtual ~CQVGlobalVariableTable();

    // value becomes the number of that name; 0 for an unknown name.
    int GetValueNumber(const CQelString& name, char& value) const;
    int SetValueNumber(const CQelString& name, char value);

private:
    struct Number {
        CQelString m_sName;
        char m_nValue;
    };
    std::vector<Number> m_lstNumbers;
};
