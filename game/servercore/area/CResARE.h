#pragma once
#include "CResGFF.h"

// The area description resource: a GFF of file type "ARE " (resource type
// 2012). A file of another type does not count as loaded.
class CResARE : public CResGFF {
public:
    static const unsigned short RESOURCE_TYPE = 2012;

    int OnResourceServiced() override;
};
