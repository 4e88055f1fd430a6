#include "CQVCModule.h"

CQVCModule::CQVCModule()
    : m_nCurrentYear(0),
      m_nCurrentMonth(1),
      m_nCurrentDay(1),
      m_nCurrentHour(0),
      m_nDawnHour(0),
      m_nDuskHour(0) {}

CQVCModule::~CQVCModule() = default;

void CQVCModule::Update(float) {}
