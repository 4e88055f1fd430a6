#pragma once
// The entry of the model reader: opens a model's ".mdl" and ".mdx" streams
// and reads the binary form. A model file that is not binary is a text
// model; it yields no model and none of its lines run. Game thread only.
#include <cstdio>

class MaxTree;

class IODispatcher {
public:
    static IODispatcher& GetRef();

    // The model of that name, from the resource bridge (or, without one,
    // from the working folder); null when there is none or it does not read.
    MaxTree* ReadSync(const char* name);
    // The same from two open files, which the reader takes over (the
    // vertex file may be null).
    MaxTree* ReadSync(FILE* modelFile, FILE* vertexFile);

private:
    IODispatcher() = default;
};
