/*
 * Turns a pair of model and vertex streams into a model tree, whether they come from a resource
 * name or from two open files. Both ReadSync forms end in ReadStreams, which checks the leading
 * mark, hands the rest to the binary reader and then settles who owns the streams. Only the form
 * that takes a name reports a failure as a data warning; the other just returns null.
 */
#include "IODispatcher.h"

#include <string>

#include "CQelDebug.h"
#include "InputBinary.h"
#include "MaxTree.h"
#include "OzmResource.h"

namespace {

// Reads the model from its open streams and lets go of them: the vertex
// stream stays with a model read, everything else is freed.
MaxTree* ReadStreams(OpenResource* modelStream, int modelSize, OpenResource* vertexStream, int vertexSize,
                     std::string* fault) {
    MaxTree* tree = nullptr;
    // These 4 bytes are taken from the stream before the binary reader starts, so that reader
    // begins with the two sizes that follow them.
    unsigned char* mark = OzmResGetDataBytes(4, modelStream);
    if (mark == nullptr) {
        *fault = "the file is shorter than 4 bytes (it may be cut short)";
    } else {
        // A text model would run its lines as console commands; data must
        // not run commands, so it yields no model.
        const bool binary = mark[0] == 0;
        OzmResFreeDataBytes(modelStream, mark);
        if (binary)
            tree = Input::InputBinary::Read(modelStream, vertexStream, fault);
        else
            *fault = "it is a text model; the game reads compiled (binary) models only";
    }
    Model* model = tree != nullptr ? tree->AsModel() : nullptr;
    if (model != nullptr) {
        // The reader stored the model stream in the model; the pointer must go, because the stream
        // does not outlive this call.
        model->m_pResource = nullptr;  // freed below
        if (vertexStream != nullptr) {
            OzmResRemove(vertexStream);
            model->m_pVertexResource = vertexStream;
        }
    } else {
        // With no model to keep it, the vertex stream is released here, also when the mark was
        // missing or the model was text.
        OzmResFree(vertexStream, vertexSize);
    }
    OzmResFree(modelStream, modelSize);
    return tree;
}

}  // namespace

IODispatcher& IODispatcher::GetRef() {
    static IODispatcher dispatcher;
    return dispatcher;
}

MaxTree* IODispatcher::ReadSync(const char* name) {
    if (name == nullptr)
        return nullptr;
    int modelSize = 0;
    OpenResource* modelStream = OzmResGet(name, ".mdl", &modelSize, true);
    if (modelStream == nullptr)
        return nullptr;
    int vertexSize = 0;
    OpenResource* vertexStream = OzmResGet(name, ".mdx", &vertexSize, true);
    std::string fault;
    MaxTree* tree = ReadStreams(modelStream, modelSize, vertexStream, vertexSize, &fault);
    if (tree == nullptr || tree->AsModel() == nullptr) {
        if (fault.empty())
            fault = "it holds no model";
        const std::string file = std::string(name) + ".mdl";
        CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), ("byte " + std::to_string(modelSize)).c_str(),
                               (fault + ", so it is not drawn").c_str());
    }
    return tree;
}

MaxTree* IODispatcher::ReadSync(FILE* modelFile, FILE* vertexFile) {
    if (modelFile == nullptr) {
        // The files are taken over even on this early return, so the vertex file is closed here.
        if (vertexFile != nullptr)
            std::fclose(vertexFile);
        return nullptr;
    }
    OpenResource* modelStream = OzmResGet(modelFile);
    OpenResource* vertexStream = vertexFile != nullptr ? OzmResGet(vertexFile) : nullptr;
    std::string fault;
    return ReadStreams(modelStream, 0, vertexStream, 0, &fault);
}
