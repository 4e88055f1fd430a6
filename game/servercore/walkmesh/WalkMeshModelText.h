#pragma once
#include <string>

#include "CResRef.h"

// Where the text walkmesh loaders get the text of a model (resource type
// "mdl"). The model resource belongs to the renderer's assets, which the
// server does not link, so the program installs a source at start-up.
// A source returns 1 and fills text when a model of that name exists and
// could be read, else 0. Null (the default) finds no model.
using WalkMeshModelTextSource = int (*)(const CResRef& name, std::string& text);
extern WalkMeshModelTextSource g_pWalkMeshModelTextSource;
