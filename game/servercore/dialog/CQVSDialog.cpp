/*
 * Defines the conversation's constructor and destructor out of line, both defaulted.
 */
#include "CQVSDialog.h"

CQVSDialog::CQVSDialog() = default;

CQVSDialog::~CQVSDialog() = default;
