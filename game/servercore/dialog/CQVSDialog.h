#pragma once

// A loaded conversation of a server object. Running conversations comes with
// the conversation subsystem; an object only owns and deletes its one.
class CQVSDialog {
public:
    CQVSDialog();
    virtual ~CQVSDialog();

    // Ends the running conversation; nothing runs yet.
    virtual void StopDialog() {}
};
