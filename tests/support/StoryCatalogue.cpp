/*
 * Builds a small fixed table of global names, each with the type NUMBER, as a TwoDATable ready to
 * be written.
 */
#include "StoryCatalogue.h"

namespace qeltest {

TwoDATable EngineGlobalCatalogue() {
    TwoDATable table;
    table.columns = {"Name", "Type"};
    const char* const names[] = {"G_PC_LEVEL",           "G_PC_Align_Val",        "000_Level_Dlg_Fired",
                                 "000_Human_Conf_Active", "000_Beast_Conf_Active", "000_Automech_Conf_Active",
                                 "GBL_MAIN_VORN_LORD",    "300OXL_Bounty"};
    for (const char* name : names) {
        // The label is the row count before the push, giving "0" to "7".
        table.rowLabels.push_back(std::to_string(table.rowLabels.size()));
        table.cells.push_back({name, "NUMBER"});
    }
    return table;
}

}  // namespace qeltest
