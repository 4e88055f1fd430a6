#pragma once
// Triangle strips for the mesh index builder, over the platform's strip
// maker.
#include "List.h"

// Turns a triangle list (three indices per triangle) into strips plus the
// triangles no strip takes: entries 0 to n - 1 of the output are the strips
// in the order they were made, entry n a triangle list of the rest. Every
// input triangle comes out once. Indices keep their low 16 bits only.
void OzmStripify(List<int>& indices, List<List<int>>& strips);
