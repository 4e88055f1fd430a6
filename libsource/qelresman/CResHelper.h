#pragma once
#include "CQelResMan.h"
#include "CRes.h"
#include "CResRef.h"

// Binds a holder to the shared resource object of one name and a fixed
// resource type. Holders of the same name and type share one T.
template <typename T, unsigned short kType>
class CResHelper {
public:
    CResHelper() : m_bRequested(0), m_pRes(nullptr) {}
    CResHelper(const CResHelper&) = delete;
    CResHelper& operator=(const CResHelper&) = delete;
    virtual ~CResHelper() { Drop(); }

    void SetResRef(const CResRef& name, int request = 0) {
        if (name == m_cResRef) {
            return;
        }
        Drop();
        if (!name.IsValid()) {
            m_cResRef = CResRef();
            return;
        }
        T* res = static_cast<T*>(g_pQelResMan->GetResObject(name, kType));
        if (res == nullptr) {
            res = new T();
            g_pQelResMan->SetResObject(name, kType, res);
        }
        m_pRes = res;
        if (request != 0) {
            m_bRequested = 1;
            m_pRes->Request();
        }
        m_cResRef = name;
    }

    int m_bRequested;
    T* m_pRes;
    CResRef m_cResRef;

private:
    // Lets go of the current object; destroys it when no holder is left.
    void Drop() {
        if (m_pRes != nullptr && m_cResRef.IsValid()) {
            if (m_bRequested != 0) {
                m_pRes->CancelRequest();
                m_bRequested = 0;
            }
            if (g_pQelResMan->ReleaseResObject(m_pRes) == 0) {
                delete m_pRes;
            }
        }
        m_pRes = nullptr;
    }
};
