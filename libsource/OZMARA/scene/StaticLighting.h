#pragma once
// Static vertex lighting of the scene's meshes, run by the partition step
// before it culls. The lighting code fills it in; until then nothing is
// relit. Game thread only.
class Scene;

// Relights the partition nodes queued in staticlightbucket.
void DoStaticLightBuckets(Scene* scene);
