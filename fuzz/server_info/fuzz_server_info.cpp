// Feeds arbitrary option texts to the server-information record, as the
// administrator channel hands them over: section, option and value split at
// zero bytes; the first byte also picks a row to set directly.
#include <cstdlib>
#include <string>

#include "CServerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string pieces[3];
    int piece = 0;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && piece < 2) {
            ++piece;
        } else if (data[i] != 0) {
            pieces[piece].push_back(static_cast<char>(data[i]));
        }
    }
    CServerInfo info;
    const CQelString value(pieces[2].c_str());
    const int row = info.FindOptionIndex(CQelString(pieces[0].c_str()), CQelString(pieces[1].c_str()));
    if (row < 0 || row >= CServerInfo::kNumOptions) {
        std::abort();
    }
    info.SetOption(row, value);
    const int direct = size > 0 ? static_cast<int>(data[0]) - 100 : 0;
    info.SetOption(direct, value);
    for (int r = 0; r < CServerInfo::kNumOptions; ++r) {
        const CServerInfo::Option& option = info.GetOption(r);
        if (option.m_nKind == CServerInfo::OPTION_SWITCH && *option.m_pValue != 0 && *option.m_pValue != 1) {
            std::abort();
        }
    }
    info.SetDifficultyLevel(static_cast<int>(size) - 3);
    if (info.m_nDifficultyLevel < 0 || info.m_nDifficultyLevel > 4) {
        std::abort();
    }
    return 0;
}
