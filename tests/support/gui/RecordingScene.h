#pragma once
// A renderer scene and camera that record what the GUI's 3D view asks of
// them into one shared list of text lines: "Animate <seconds>",
// "RenderScene", "Attach", "~Scene", "~Camera". Header only: the programs
// that use it link the renderer library.
#include <string>
#include <vector>

#include "COzmCamera.h"
#include "COzmScene.h"

namespace qeltest {

class RecordingScene : public COzmScene {
public:
    explicit RecordingScene(std::vector<std::string>* log) : COzmScene("recording"), m_pLog(log) {}
    ~RecordingScene() override { m_pLog->push_back("~Scene"); }
    void Animate(float seconds) override { m_pLog->push_back("Animate " + std::to_string(seconds)); }

private:
    std::vector<std::string>* m_pLog;
};

class RecordingCamera : public COzmCamera {
public:
    explicit RecordingCamera(std::vector<std::string>* log) : m_pLog(log) {}
    ~RecordingCamera() override { m_pLog->push_back("~Camera"); }
    COzmObject* AsCOzmObject() override { return nullptr; }
    void RenderScene() override { m_pLog->push_back("RenderScene"); }
    void AttachToScene(COzmScene*) override { m_pLog->push_back("Attach"); }

private:
    std::vector<std::string>* m_pLog;
};

}  // namespace qeltest
