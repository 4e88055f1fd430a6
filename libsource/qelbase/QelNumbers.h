#pragma once

// Number parsing for text that arrives from outside the program (settings
// files, option texts). Both read like the C library's atoi and atof: blanks
// first, then an optional sign and the leading digits; anything after them is
// ignored and text without digits gives 0. Unlike those functions they never
// have undefined results: an integer past the range of int stops at INT_MAX
// or INT_MIN, and a float that is not finite gives 0. A null text gives 0.
int QelParseInt(const char* text);
float QelParseFloat(const char* text);
