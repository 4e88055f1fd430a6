#pragma once
// The object factory: every scene object the client shows is made here
// from a model, and found again by name. Game thread only.
#include <cstdio>

class Gob;

// A new scene object showing the model (read from the two open files when
// a model file is given, else found by name), named objectName, or after
// the model when that is null or empty (a taken name gets 1, 2, 3 ...
// added); null when there is no model. The object holds one reference on
// the model, has its part tree, reference objects, materials and bounding
// box, and has run its first animation step.
Gob* NewCOzmObject(const char* modelName, const char* objectName, FILE* modelFile, FILE* vertexFile);
// The scene object of that name (ignoring case), or null.
Gob* FindGob(const char* name);
