#pragma once
// Case-insensitive path resolution over a case-sensitive file system. The
// game's data and code name files without regard to case; each component of
// a path that does not exist as spelled is replaced by an existing name of
// the same folder that differs only in ASCII case (the first such name in
// byte order). Components after the first unresolvable one keep their case,
// so new items are created as the caller spelled them.
//
// Folder listings are cached. A listing is re-read when a lookup misses and
// the folder's modification time has changed; callers that create, rename or
// remove items call Forget for the folder they changed.
#include <string>

class PVXPathCase {
public:
    // The existing spelling of path, or path itself where nothing matches.
    // Resolves even when path exists (then the result equals path).
    static std::string Resolve(const std::string& path);

    // path as given when it exists (one stat), else Resolve(path).
    static std::string ResolveIfMissing(const std::string& path);

    // Drops the cached listing of the folder holding path.
    static void ForgetParent(const std::string& path);
    // Drops every cached listing (after the working directory changed).
    static void Clear();

    // ASCII lower case; other bytes unchanged.
    static std::string FoldCase(const std::string& text);
};
