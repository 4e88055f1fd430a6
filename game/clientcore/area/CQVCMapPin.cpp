/*
 * Builds a pin that starts disabled and without a valid id.
 */
#include "CQVCMapPin.h"

CQVCMapPin::CQVCMapPin()
    : CQVCObject(OBJECT_TYPE_WAYPOINT), m_bEnabled(0), m_oidPin(INVALID_OBJECT_ID), m_bReferenceNumber(0) {
    m_nCurrentAnimation = 10001;
}
