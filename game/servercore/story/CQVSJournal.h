#pragma once

// A creature's own quest journal, loaded with a saved creature. Its entries
// and their states come with the story state.
class CQVSJournal {
public:
    CQVSJournal();
    ~CQVSJournal();
};
