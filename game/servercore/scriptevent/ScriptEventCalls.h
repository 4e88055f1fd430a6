#pragma once
#include <cstdint>

#include "CQelString.h"

class CScriptEvent;

// The script-event accessors the object kinds, the area and the module reach
// through their call tables, and their installation at server start-up.
namespace ScriptEventCalls {

int32_t GetInteger(CScriptEvent* event, int index);
void SetInteger(CScriptEvent* event, int index, int32_t value);
float GetFloat(CScriptEvent* event, int index);
CQelString GetString(CScriptEvent* event, int index);
void SetString(CScriptEvent* event, int index, const CQelString& value);
uint64_t GetObject(CScriptEvent* event, int index);
// A new event of the type whose object 0 is object0 and whose integers 0 to
// count - 1 are ints.
CScriptEvent* Make(uint16_t type, uint64_t object0, const int32_t* ints, int count);
CScriptEvent* MakeWithObject(uint16_t type, uint64_t object0);

// Fills the event entries of every call table that carries them.
void Install();

}  // namespace ScriptEventCalls
