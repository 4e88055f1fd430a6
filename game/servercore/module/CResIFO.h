#pragma once
#include "CResGFF.h"

// The module information resource: a GFF of file type "IFO " (resource type
// 2014). Its data is checked and decoded when the resource manager has read
// it; a file of another type does not count as loaded.
class CResIFO : public CResGFF {
public:
    static const unsigned short RESOURCE_TYPE = 2014;

    int OnResourceServiced() override;
};
