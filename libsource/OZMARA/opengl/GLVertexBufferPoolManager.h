#pragma once
// The pool manager chosen when the implementation offers vertex buffer
// objects. Until the buffer-object pools exist it keeps its pools in
// memory like the system manager.
#include "GLPoolManager.h"

class GLVertexBufferPoolManager : public GLMemoryPoolManager {};
