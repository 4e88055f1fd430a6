#include "CQVSJournal.h"

CQVSJournal::CQVSJournal() = default;

CQVSJournal::~CQVSJournal() = default;
