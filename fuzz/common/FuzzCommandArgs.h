// Shared by the fuzz programs that call engine commands with arguments read
// from the input.
#pragma once

#include <string>
#include <vector>

#include "CommandHarness.h"
#include "FuzzInput.h"

namespace qelfuzz {

// The arguments of the command's signature, read from the input: an optional
// argument is passed only while the input says so; ints, floats and strings
// (up to maxText - 1 of the letters) are read here, every other type by
// `other(base, args)`, which appends one argument of that base type.
template <class Other>
std::vector<qeltest::CommandArg> ReadCommandArgs(InputReader& in, const qeltest::CommandSignature& s,
                                                 const std::string& letters, int maxText, Other other) {
    std::vector<qeltest::CommandArg> args;
    for (const std::string& type : qeltest::ArgumentTypes(s)) {
        if (type[0] == '[' && (in.Byte() & 1) == 0) {
            break;
        }
        const std::string base = ArgumentBase(type);
        if (base == "int") {
            args.emplace_back(static_cast<int>(in.Word()));
        } else if (base == "float") {
            args.emplace_back(in.Float());
        } else if (base == "string") {
            std::string text;
            for (int n = in.Byte() % maxText; n > 0; --n) {
                text.push_back(letters[in.Byte() % letters.size()]);
            }
            args.emplace_back(text);
        } else {
            other(base, args);
        }
    }
    return args;
}

}  // namespace qelfuzz
