/*
 * Builds GUI layout files in memory and serves them to the resource manager. GuiLayoutBytes writes
 * the panel's extent and the CONTROLS list, then hands the top struct and the list to the caller's
 * function, which adds controls and their sub-structs with the other writers. GuiLayoutSource::Put
 * stores the resulting bytes as a .gui file in a temporary directory mounted under an alias. The
 * source fills in the global base library and resource manager where they are null, and its
 * destructor takes down only what it made.
 */
#include "LayoutWriter.h"

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "CResRef.h"
#include "GffWriter.h"

namespace qeltest {

namespace {

const char kAlias[] = "GUITEST";
// The alias above is registered under the bare name, while the directory calls take the same name
// with a colon, so the two must change together.
const char kDirectory[] = "GUITEST:";
constexpr uint16_t kGuiResType = 2047;

}  // namespace

void WriteGuiExtent(CResGFF& gff, const CResStruct& parent, const GuiRect& rect) {
    CResStruct extent;
    gff.AddStructToStruct(&extent, &parent, "EXTENT", 0);
    gff.WriteFieldINT(&extent, rect.left, "LEFT");
    gff.WriteFieldINT(&extent, rect.top, "TOP");
    gff.WriteFieldINT(&extent, rect.width, "WIDTH");
    gff.WriteFieldINT(&extent, rect.height, "HEIGHT");
}

void AddGuiControl(CResGFF& gff, const CResList& controls, CResStruct* out, const char* tag, int id,
                   const GuiRect& rect) {
    gff.AddListElement(out, &controls, 0);
    gff.WriteFieldCQelString(out, CQelString(tag), "TAG");
    gff.WriteFieldINT(out, id, "ID");
    // An extent is left out only when both sizes are 0: {10, 20, 0, 0} writes none, so its left
    // and top are dropped, while {0, 0, 5, 0} writes one.
    if (rect.width != 0 || rect.height != 0)
        WriteGuiExtent(gff, *out, rect);
}

void WriteGuiMoveTo(CResGFF& gff, const CResStruct& control, int up, int left, int down, int right) {
    CResStruct move;
    gff.AddStructToStruct(&move, &control, "MOVETO", 0);
    gff.WriteFieldINT(&move, up, "UP");
    gff.WriteFieldINT(&move, left, "LEFT");
    gff.WriteFieldINT(&move, down, "DOWN");
    gff.WriteFieldINT(&move, right, "RIGHT");
}

void WriteGuiBorder(CResGFF& gff, const CResStruct& parent, const char* label, const char* corner, const char* edge,
                    const char* fill, int fillStyle, int dimension) {
    CResStruct border;
    gff.AddStructToStruct(&border, &parent, label, 0);
    gff.WriteFieldCResRef(&border, CResRef(corner), "CORNER");
    gff.WriteFieldCResRef(&border, CResRef(edge), "EDGE");
    gff.WriteFieldCResRef(&border, CResRef(fill), "FILL");
    gff.WriteFieldINT(&border, fillStyle, "FILLSTYLE");
    gff.WriteFieldINT(&border, dimension, "DIMENSION");
}

void WriteGuiText(CResGFF& gff, const CResStruct& parent, const char* font, const char* text, uint32_t strRef,
                  int alignment) {
    CResStruct s;
    gff.AddStructToStruct(&s, &parent, "TEXT", 0);
    gff.WriteFieldCResRef(&s, CResRef(font), "FONT");
    gff.WriteFieldCQelString(&s, CQelString(text), "TEXT");
    gff.WriteFieldDWORD(&s, strRef, "STRREF");
    gff.WriteFieldINT(&s, alignment, "ALIGNMENT");
}

std::string GuiLayoutBytes(const GuiRect& panel,
                           const std::function<void(CResGFF&, CResStruct& top, CResList& controls)>& fill) {
    return WriteGffBytes("GUI ", [&](CResGFF& gff, CResStruct& top) {
        WriteGuiExtent(gff, top, panel);
        CResList controls;
        gff.AddList(&controls, &top, "CONTROLS");
        // Calling an empty std::function would throw, so without one the layout simply keeps an
        // empty CONTROLS list.
        if (fill)
            fill(gff, top, controls);
    });
}

GuiLayoutSource::GuiLayoutSource() {
    if (g_pQelBase == nullptr) {
        m_env = std::make_unique<IsolatedEnvironment>();
        m_base = std::make_unique<CQelBase>();
        g_pQelBase = m_base.get();
    }
    // The alias list belongs to the base library, so that has to exist first, and the alias must
    // be known before the directory named by it is added below.
    g_pQelBase->m_pcAliasList->Add(kAlias, m_dir.Path().c_str());
    if (g_pQelResMan == nullptr) {
        m_resman = std::make_unique<CQelResMan>();
        g_pQelResMan = m_resman.get();
    }
    g_pQelResMan->AddResourceDirectory(kDirectory);
}

GuiLayoutSource::~GuiLayoutSource() {
    // Takes things down in the reverse order of the constructor. The directory goes while a
    // resource manager still exists, and each global is cleared before its object is deleted, so
    // it never points at a dead one.
    g_pQelResMan->RemoveResourceDirectory(kDirectory);
    if (m_resman) {
        g_pQelResMan = nullptr;
        m_resman.reset();
    }
    if (m_base) {
        g_pQelBase = nullptr;
        m_base.reset();
    }
}

bool GuiLayoutSource::Put(const std::string& name, const std::string& bytes) {
    if (bytes.empty() || !m_dir.WriteFile(name + ".gui", bytes))
        return false;
    // The directory is read again before the lookup, so that a name written for the first time is
    // found.
    g_pQelResMan->UpdateResourceDirectory(kDirectory);
    CRes* res = g_pQelResMan->GetResObject(CResRef(name.c_str()), kGuiResType);
    if (res != nullptr)
        res->Dump();
    return true;
}

}  // namespace qeltest
