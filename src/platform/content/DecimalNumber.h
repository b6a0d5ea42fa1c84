#pragma once

namespace pb {

// Read a decimal number as C's strtod and strtof do in the "C" locale:
// leading white space, a sign, digits with an optional point and exponent,
// or "inf", "infinity", "nan"; rounded correctly (to nearest, ties to even),
// so every input gives the bits glibc gives. `end` (if not null) receives the
// first character not read, or `text` when there is no number. Out of range
// gives an infinity and sets errno to ERANGE, as does a result below the
// normal range that had to be rounded (glibc's rule). Hexadecimal forms are
// not read: "0x1p3" reads as 0 and stops at the "x".
double DecimalToDouble(const char* text, char** end);
float DecimalToFloat(const char* text, char** end);

}  // namespace pb
