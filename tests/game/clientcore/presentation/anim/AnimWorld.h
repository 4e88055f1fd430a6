#pragma once
// The rule tables with an "Animations" table whose "Name" cells are given
// per row (others empty), and the wrappers' model factory making recording
// models. Restores both when it goes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CQVCAnimBase.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "RecordingModel.h"

namespace animtest {

class AnimWorld {
public:
    explicit AnimWorld(const std::map<int, std::string>& names, int rows = 600);
    ~AnimWorld();
    AnimWorld(const AnimWorld&) = delete;
    AnimWorld& operator=(const AnimWorld&) = delete;

    // The models made since the world began, oldest first (owned by their
    // wrappers).
    static std::vector<qeltest::RecordingModel*>& Made();
    // 1 while the factory refuses every model.
    static int& Refuse();

    CQelBase m_cBase;
    CQelResMan* m_pResMan;
    CQVRules* m_pRules;
    AnimModelFactory m_pfnOldFactory;
};

// A wrapper's model as the recording model it is.
inline qeltest::RecordingModel* Model(CQVCAnimBase& wrapper) {
    return static_cast<qeltest::RecordingModel*>(wrapper.GetModel(255));
}

}  // namespace animtest
