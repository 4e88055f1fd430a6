#pragma once

// The creature sound sets the client has loaded. Sound sets are read when
// creature sounds come; until then the list holds none.
class CSoundSetList {
public:
    CSoundSetList() = default;
    CSoundSetList(const CSoundSetList&) = delete;
    CSoundSetList& operator=(const CSoundSetList&) = delete;

    int GetNumSoundSets() const { return 0; }
};
