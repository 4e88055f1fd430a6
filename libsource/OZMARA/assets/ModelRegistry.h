#pragma once
// The registry of model definitions in memory: one list sorted by model
// name ignoring case, equal names side by side in order of insertion.
// Reading a model on a miss comes with the model reader. Game thread only.
#include "List.h"

class Model;

List<Model*>& Models();

// The registered model of that name (ignoring case) within positions lo to
// hi, or null.
Model* BinarySearchModel(const char* name, int lo, int hi);
Model* BinaryFindModel(const char* name);
// Inserts a model after the entries of its name.
void BinaryInsertModel(Model* model, int lo, int hi);
void InsertModel(Model* model);
// Takes every entry that points to the model out of the registry.
void RemoveModel(Model* model);
