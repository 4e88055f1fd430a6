#include "PartTrigger.h"

#include "Scene.h"

PartTrigger::~PartTrigger() {
    Scene::RemoveFromSceneManager(this);
}
