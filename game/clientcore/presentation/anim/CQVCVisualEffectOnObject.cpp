/*
 * Supplies the default maker of effect records, held in a replaceable function pointer, and a load
 * step that notes its arguments and reports failure.
 */
#include "CQVCVisualEffectOnObject.h"

namespace {

CQVCVisualEffectOnObject* NewRecord() {
    return new CQVCVisualEffectOnObject();
}

}  // namespace

VisualEffectOnObjectFactory g_pfnNewVisualEffectOnObject = NewRecord;

int CQVCVisualEffectOnObject::LoadVisualEffect(int visual, int instant, uint64_t, uint64_t, uint64_t, int, int,
                                               const Vector&) {
    m_nVisualId = visual;
    m_nDuration = instant ? 0 : 1;
    return 0;
}
