#pragma once
// GUI layouts ("GUI " GFF, resource type 2047) written for tests, and a
// source that serves them by name through the resource manager.
#include <functional>
#include <memory>
#include <string>

#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "TempDir.h"

class CQelBase;
class CQelResMan;

namespace qeltest {

struct GuiRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Writes the struct "EXTENT" into parent.
void WriteGuiExtent(CResGFF& gff, const CResStruct& parent, const GuiRect& rect);
// Appends a control struct with its TAG and ID (and EXTENT when the rect
// has a size); returns it in out.
void AddGuiControl(CResGFF& gff, const CResList& controls, CResStruct* out, const char* tag, int id,
                   const GuiRect& rect);
// "MOVETO" with up, left, down, right.
void WriteGuiMoveTo(CResGFF& gff, const CResStruct& control, int up, int left, int down, int right);
// A border struct of that label: corner, edge and fill textures, fill
// style and dimension.
void WriteGuiBorder(CResGFF& gff, const CResStruct& parent, const char* label, const char* corner, const char* edge,
                    const char* fill, int fillStyle = 0, int dimension = 0);
// A text struct "TEXT" with a font, a literal text and a string reference.
void WriteGuiText(CResGFF& gff, const CResStruct& parent, const char* font, const char* text,
                  uint32_t strRef = 0xFFFFFFFF, int alignment = 9);

// A layout: the panel's EXTENT, then fill with the top struct and the
// "CONTROLS" list.
std::string GuiLayoutBytes(const GuiRect& panel,
                           const std::function<void(CResGFF&, CResStruct& top, CResList& controls)>& fill);

// Serves layouts by name for one test through the resource manager, from a
// private resource directory; makes its own base library and resource
// manager when none is installed.
class GuiLayoutSource {
public:
    GuiLayoutSource();
    ~GuiLayoutSource();
    GuiLayoutSource(const GuiLayoutSource&) = delete;
    GuiLayoutSource& operator=(const GuiLayoutSource&) = delete;

    bool Put(const std::string& name, const std::string& bytes);
    // Any other file, in the folder of the alias "GUITEST:".
    bool PutFile(const std::string& relative, const std::string& bytes) { return m_dir.WriteFile(relative, bytes); }

private:
    std::unique_ptr<IsolatedEnvironment> m_env;
    TempDir m_dir;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CQelResMan> m_resman;
};

}  // namespace qeltest
