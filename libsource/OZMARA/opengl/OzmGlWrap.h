#pragma once
// The renderer's GL tables, wrapped for whoever watches the calls. While a
// user is on, each listed slot of the tables holds an entry that tells the
// users of the call and then calls the entry the table was loaded with
// (unless the still frame holds a drawing call back). The users:
//  - the still frame (OzmStillFrame): the frame's hash, the held-back draws;
//  - the checking mode (OzmGlCheck): each draw's arrays, textures, programs;
//  - a counter of calls by kind (a tool's, through s_pfnCount).
// When the last user stops, the tables get their loaded entries back, so a
// run that watches nothing pays nothing. Game thread only.

enum OzmGlWrapUser {
    kOzmWrapStillFrame = 1,
    kOzmWrapCheck = 2,
    kOzmWrapCount = 4,
};

// The kinds of call a counter tells apart.
enum OzmGlCallClass {
    kOzmCallUncounted = 0,
    kOzmCallDraw,           // glDrawArrays, glDrawElements, glBegin
    kOzmCallClear,          // glClear
    kOzmCallState,          // a change of the pipeline's state (binds included)
    kOzmCallTextureBind,    // glBindTexture
    kOzmCallProgramBind,    // glBindProgramARB
    kOzmCallProgramBuild,   // glProgramStringARB
    kOzmCallUpload,         // texel or buffer data handed over or copied
};

class OzmGlWrap {
public:
    // Turns a user on or off; the tables are wrapped or given back as the
    // set of users becomes non-empty or empty.
    static void Use(unsigned user, bool on);
    static bool Uses(unsigned user) { return (s_nUsers & user) != 0; }
    // The tables were just filled (a context's load): wrapped again when a
    // user is on.
    static void Loaded();
    // True while the tables hold the wrapping entries (a test that filled
    // them with stand-ins afterwards has replaced them).
    static bool Installed();

    // The counter's listener, with the call's class.
    static void (*s_pfnCount)(int callClass);
    // The users on (read by the wrapping entries).
    static unsigned s_nUsers;

private:
    static void Wrap(bool wrap);
};
