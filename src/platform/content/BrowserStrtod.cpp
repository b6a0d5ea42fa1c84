// The browser build's strtod family (nlohmann/json reads every number with
// strtod). musl's computes in 128-bit long double, which WebAssembly only
// has in software: the soft float and musl's reader are 7 KiB gzip of the
// shipped module. DecimalToDouble rounds exactly as well, so `pullback run`
// (glibc) and the browser read the same bits. libc++ names the other members
// of musl's strtod.o, so all of them are defined here, or the linker would
// take musl's object too. Locales are ignored, as musl does.

#include <clocale>

#include "platform/content/DecimalNumber.h"

extern "C" {

double strtod(const char* text, char** end) { return pb::DecimalToDouble(text, end); }
float strtof(const char* text, char** end) { return pb::DecimalToFloat(text, end); }
// Nothing in the game reads a long double; one comes out to double precision.
long double strtold(const char* text, char** end) { return pb::DecimalToDouble(text, end); }
double strtod_l(const char* text, char** end, locale_t) { return pb::DecimalToDouble(text, end); }
float strtof_l(const char* text, char** end, locale_t) { return pb::DecimalToFloat(text, end); }
long double strtold_l(const char* text, char** end, locale_t) {
    return pb::DecimalToDouble(text, end);
}
}
