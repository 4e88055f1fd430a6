/*
 * Formats printf-style text without handing the caller's format string to snprintf. FormatChecked
 * copies plain characters, and at a '%' it has ParseConversion split the conversion into its
 * pieces, pairs it with the next argument and calls Convert. Convert checks the argument's kind;
 * for numbers, Build writes a fresh one-conversion format from the pieces and Print runs it
 * through snprintf, while strings are cut and padded by hand. Whatever fails on this path is
 * copied as it was written.
 */
#include "PVXFormat.h"

#include <cstdio>
#include <cstring>

namespace PVX {

namespace {

// Bounds width and precision, and through them the size of the buffer in Print.
constexpr size_t kMaxField = 256;
constexpr size_t kMaxResult = 64 * 1024;

// One parsed conversion: flags, width and precision, and its letter.
struct Conversion {
    std::string flags;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    char conversion = 0;
};

// No digits give 0 and true, so "%.f" has precision 0. The limit is tested after each digit, so
// value cannot overflow however long the number is.
bool ReadNumber(const std::string& f, size_t& pos, size_t& value) {
    value = 0;
    while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9') {
        value = value * 10 + static_cast<size_t>(f[pos++] - '0');
        if (value > kMaxField)
            return false;
    }
    return true;
}

// Parses the conversion that starts after a '%' at pos; false when it is
// malformed. pos ends after the conversion letter.
bool ParseConversion(const std::string& f, size_t& pos, Conversion& conv) {
    while (pos < f.size() && std::strchr("-+ #0", f[pos]))
        conv.flags.push_back(f[pos++]);
    if (!ReadNumber(f, pos, conv.width))
        return false;
    if (pos < f.size() && f[pos] == '.') {
        ++pos;
        conv.hasPrecision = true;
        if (!ReadNumber(f, pos, conv.precision))
            return false;
    }
    // Length modifiers are dropped, because Build adds the one that matches the type really
    // passed.
    while (pos < f.size() && std::strchr("hlLqjzt", f[pos]))
        ++pos;
    if (pos >= f.size())
        return false;
    conv.conversion = f[pos++];
    return true;
}

// The length comes from the caller, not from the format: "%-8.3ld" with length "ll" becomes
// "%-8.3lld".
std::string Build(const Conversion& conv, const char* length) {
    std::string out = "%" + conv.flags;
    if (conv.width)
        out += std::to_string(conv.width);
    if (conv.hasPrecision)
        out += "." + std::to_string(conv.precision);
    return out + length + conv.conversion;
}

template <class T>
std::string Print(const std::string& fmt, T value) {
    // The 576 bytes hold the longest number: the largest double has 309 digits before the point,
    // which with a sign, the point and 256 decimals makes 567 characters.
    char buffer[kMaxField * 2 + 64];
    int n = std::snprintf(buffer, sizeof(buffer), fmt.c_str(), value);
    if (n < 0)
        return std::string();
    return std::string(buffer, std::min(static_cast<size_t>(n), sizeof(buffer) - 1));
}

// The formatted conversion, or false when the argument does not fit it.
bool Convert(const Conversion& conv, const FormatArg& arg, std::string& out) {
    const char c = conv.conversion;
    const bool integer = arg.GetKind() == FormatArg::kInt || arg.GetKind() == FormatArg::kUInt;
    if (std::strchr("diuxXoc", c)) {
        if (!integer)
            return false;
        // FormatArg fills only the field of its own kind, so the value is read from that field and
        // then cast to the signedness the letter wants.
        long long s = arg.GetKind() == FormatArg::kInt ? arg.Int() : static_cast<long long>(arg.UInt());
        unsigned long long u =
            arg.GetKind() == FormatArg::kUInt ? arg.UInt() : static_cast<unsigned long long>(arg.Int());
        if (c == 'c')
            out = Print(Build(conv, ""), static_cast<int>(s));
        else if (c == 'd' || c == 'i')
            out = Print(Build(conv, "ll"), s);
        else
            out = Print(Build(conv, "ll"), u);
        return true;
    }
    if (std::strchr("eEfFgGaA", c)) {
        if (arg.GetKind() == FormatArg::kString)
            return false;
        double d = arg.GetKind() == FormatArg::kDouble ? arg.Double()
                   : arg.GetKind() == FormatArg::kInt  ? static_cast<double>(arg.Int())
                                                       : static_cast<double>(arg.UInt());
        out = Print(Build(conv, ""), d);
        return true;
    }
    if (c == 's') {
        if (arg.GetKind() != FormatArg::kString)
            return false;
        std::string text = arg.String();
        if (conv.hasPrecision && text.size() > conv.precision)
            text.resize(conv.precision);
        // Width and precision count bytes: "%-5.2s" with "abc" gives "ab" and three spaces.
        size_t pad = conv.width > text.size() ? conv.width - text.size() : 0;
        bool left = conv.flags.find('-') != std::string::npos;
        out = left ? text + std::string(pad, ' ') : std::string(pad, ' ') + text;
        return true;
    }
    return false;
}

}  // namespace

std::string FormatChecked(const std::string& format, const std::vector<FormatArg>& args) {
    std::string out;
    size_t next = 0;
    for (size_t pos = 0; pos < format.size() && out.size() < kMaxResult;) {
        if (format[pos] != '%') {
            out.push_back(format[pos++]);
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            out.push_back('%');
            pos += 2;
            continue;
        }
        size_t start = pos++;
        Conversion conv;
        std::string converted;
        // Each conversion takes the next argument, whether or not it fits,
        // so one bad conversion does not shift the others.
        bool parsed = ParseConversion(format, pos, conv);
        // A conversion that does not parse takes no argument: "%300d" stops at the width, is
        // copied as "%300", and the 'd' follows as plain text. "%*d" does parse, with '*' as its
        // letter, so it uses up an argument and is copied.
        const FormatArg* arg = parsed && next < args.size() ? &args[next++] : nullptr;
        if (arg && Convert(conv, *arg, converted)) {
            out += converted;
        } else {
            pos = std::max(pos, start + 1);
            out.append(format, start, pos - start);
        }
    }
    // The loop tests the size only between steps, so the last piece added can pass the limit.
    if (out.size() > kMaxResult)
        out.resize(kMaxResult);
    return out;
}

}  // namespace PVX
