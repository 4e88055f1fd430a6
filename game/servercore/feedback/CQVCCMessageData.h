#pragma once

class CResGFF;
struct CResStruct;

// The payload of a feedback message, carried by feedback events. Its fields
// and saved form come with client messaging.
class CQVCCMessageData {
public:
    CQVCCMessageData();
    ~CQVCCMessageData();

    // Writes nothing yet; 1.
    int SaveData(CResGFF* gff, CResStruct* s);
    // 1 when the data was read; 0 until the saved form exists.
    int LoadData(CResGFF* gff, CResStruct* s);
};
