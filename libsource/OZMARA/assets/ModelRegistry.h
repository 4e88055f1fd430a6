#pragma once
// The registry of model definitions in memory: one list sorted by model
// name ignoring case, equal names side by side in order of insertion.
// FindModel reads a model on a miss. Game thread only.
#include <cstdio>

#include "List.h"

class Model;

// The slot through which a model script could hand a model to the lookup;
// FindModel and LoadModel clear it around a read and restore it after.
extern Model* currentmodel;
// Where a name mismatch is written ("Names Differ: %s %s", no line end):
// the user's log folder.
extern const char* const kModelErrorLog;
// Deepest chain of models read while reading another (supermodels).
constexpr int kMaxNestedModelReads = 16;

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

// The model of that name: from the registry, else read. Null for a null
// name, for "NULL" in any case and when nothing can be read. A model read
// under another name than the one asked for is used, and the mismatch is
// written to the error log. A model whose supermodel chain leads back to a
// model being read is not read.
Model* FindModel(const char* name);
// Reads a model from two open files (taken over by the reader); the
// registered model of the same name when there is one (the new one is
// freed), else the new model; null when nothing could be read.
Model* LoadModel(FILE* modelFile, FILE* vertexFile);
