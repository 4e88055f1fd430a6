#include "CQVSItemPropertyHandler.h"

CQVSItemPropertyHandler::CQVSItemPropertyHandler() = default;

CQVSItemPropertyHandler::~CQVSItemPropertyHandler() = default;

void CQVSItemPropertyHandler::InitializeItemProperties() {}

int CQVSItemPropertyHandler::OnItemPropertyApplied(CQVSItem*, CQVItemProperty*, CQVSCreature*, uint32_t,
                                                   int) {
    return 0;
}

int CQVSItemPropertyHandler::OnItemPropertyRemoved(CQVSItem*, CQVItemProperty*, CQVSCreature*, uint32_t) {
    return 0;
}
