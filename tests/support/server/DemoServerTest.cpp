#include "DemoServerTest.h"

#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSModule.h"
#include "CQVSObject.h"
#include "CServerQelAppModuleLoad.h"
#include "ClientObjectServerLink.h"
#include "DemoModule.h"

namespace qeltest {

namespace {

// What the client's start provides before any server exists: the override
// folder as a resource source, the rule tables read from it and the link
// between the client's twins and the server.
void StartClientSide() {
    g_pQelResMan->AddResourceDirectory("OVERRIDE:");
    g_pRules = new CQVRules();
    InstallClientObjectServerLink();
}

}  // namespace

void DemoServerTest::TearDown() {
    StopDemoServer();
}

void DemoServerTest::StopDemoServer() {
    // The server goes before the rules, and the rules before the resource
    // manager they hold tables of.
    if (m_pServer != nullptr) {
        m_pServer->Uninitialize();
        m_pServer->StopServices();
        delete m_pServer;
        m_pServer = nullptr;
    }
    delete g_pRules;
    g_pRules = nullptr;
    StopServer();
}

void DemoServerTest::StartDemoServer(const std::function<void(const std::string& gameData)>& change) {
    ASSERT_TRUE(demodata::WriteDemoModule(m_env.Root().Path()));
    if (change) {
        ASSERT_NO_FATAL_FAILURE(change(m_env.Root().Path()));
    }
    ASSERT_NO_FATAL_FAILURE(StartServer(&StartClientSide));
}

int DemoServerTest::LoadDemoModule() {
    if (!CServerQelAppModuleLoad::LoadModule(*App(), CQelString("demo"), nullptr)) {
        return 0;
    }
    return FinishModuleLoad();
}

int DemoServerTest::FinishModuleLoad() {
    for (int frame = 0; frame < 10 && !m_stats.m_bFinished && m_stats.m_nErrorCode == 0; ++frame) {
        Frame();
    }
    if (!m_stats.m_bFinished || m_stats.m_nErrorCode != 0) {
        return 0;
    }
    m_stats.m_bActive = 0;
    m_stats.m_bFinished = 0;
    return CServerQelAppModuleLoad::RunModule(*App());
}

CQVSModule* DemoServerTest::Module() {
    return App()->GetModule();
}

CQVSArea* DemoServerTest::Area() {
    CQVSModule* module = Module();
    return module != nullptr ? module->GetArea() : nullptr;
}

CQVSObject* DemoServerTest::ByTag(const char* tag) {
    CQVSModule* module = Module();
    if (module == nullptr) {
        return nullptr;
    }
    CGameObject* object = App()->GetGameObject(module->FindObjectByTagOrdinal(CQelString(tag), 0));
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

}  // namespace qeltest
