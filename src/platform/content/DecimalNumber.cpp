#include "platform/content/DecimalNumber.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

// Exact decimal reading without wider floating point: the number is kept as
// decimal digits and halved or doubled in place until its leading binary
// digits can be read off, then rounded with what is left (the method of Go's
// strconv). 800 digits are enough to decide every halfway case of a double.
// Short numbers take one correctly rounded multiplication or division.

namespace pb {
namespace {

constexpr int kMaxDigits = 800;
// A shift of up to 60 bits keeps digit arithmetic inside 64 bits.
constexpr int kMaxShift = 60;

struct Decimal {
    unsigned char digit[kMaxDigits];  // 0-9, most significant first
    int count = 0;                    // digits in use
    int point = 0;                    // value = 0.digit[0]digit[1]... * 10^point
    bool truncated = false;           // nonzero digits were dropped past the last
};

void Trim(Decimal& a) {
    while (a.count > 0 && a.digit[a.count - 1] == 0) {
        --a.count;
    }
    if (a.count == 0) {
        a.point = 0;
    }
}

// a /= 2^k
void RightShift(Decimal& a, int k) {
    int read = 0;
    int write = 0;
    std::uint64_t n = 0;
    // Enough leading digits for the first output digit.
    for (; (n >> k) == 0; ++read) {
        if (read >= a.count) {
            if (n == 0) {
                a.count = 0;
                return;
            }
            while ((n >> k) == 0) {
                n *= 10;
                ++read;
            }
            break;
        }
        n = n * 10 + a.digit[read];
    }
    a.point -= read - 1;
    const std::uint64_t mask = (std::uint64_t{1} << k) - 1;
    for (; read < a.count; ++read) {
        const unsigned char next = a.digit[read];
        a.digit[write++] = static_cast<unsigned char>(n >> k);
        n = (n & mask) * 10 + next;
    }
    while (n > 0) {
        const auto out = static_cast<unsigned char>(n >> k);
        if (write < kMaxDigits) {
            a.digit[write++] = out;
        } else if (out > 0) {
            a.truncated = true;
        }
        n = (n & mask) * 10;
    }
    a.count = write;
    Trim(a);
}

// a *= 2^k
void LeftShift(Decimal& a, int k) {
    unsigned char low[kMaxDigits + 20];  // least significant first
    int made = 0;
    std::uint64_t n = 0;
    for (int read = a.count - 1; read >= 0; --read) {
        n += std::uint64_t{a.digit[read]} << k;
        low[made++] = static_cast<unsigned char>(n % 10);
        n /= 10;
    }
    for (; n > 0; n /= 10) {
        low[made++] = static_cast<unsigned char>(n % 10);
    }
    a.point += made - a.count;
    const int kept = std::min(made, kMaxDigits);
    for (int i = 0; i < kept; ++i) {
        a.digit[i] = low[made - 1 - i];
    }
    for (int i = 0; i < made - kept; ++i) {
        a.truncated = a.truncated || low[i] != 0;
    }
    a.count = kept;
    Trim(a);
}

void Shift(Decimal& a, int k) {
    if (a.count == 0) {
        return;
    }
    for (; k > kMaxShift; k -= kMaxShift) {
        LeftShift(a, kMaxShift);
    }
    for (; k < -kMaxShift; k += kMaxShift) {
        RightShift(a, kMaxShift);
    }
    if (k > 0) {
        LeftShift(a, k);
    } else if (k < 0) {
        RightShift(a, -k);
    }
}

// Whether the integer part of `a` rounds up (to nearest, ties to even).
bool RoundsUp(const Decimal& a) {
    const int at = a.point;
    if (at < 0 || at >= a.count) {
        return false;
    }
    if (a.digit[at] == 5 && at + 1 == a.count) {
        return a.truncated || (at > 0 && a.digit[at - 1] % 2 == 1);
    }
    return a.digit[at] >= 5;
}

std::uint64_t RoundedInteger(const Decimal& a) {
    std::uint64_t n = 0;
    int i = 0;
    for (; i < a.point && i < a.count; ++i) {
        n = n * 10 + a.digit[i];
    }
    for (; i < a.point; ++i) {
        n *= 10;
    }
    return RoundsUp(a) ? n + 1 : n;
}

struct Format {
    int mantissaBits;
    int exponentBits;
    int bias;  // the exponent field's offset, less one
};
constexpr Format kDouble{52, 11, -1023};
constexpr Format kFloat{23, 8, -127};

// What a conversion ran into, for errno.
struct Range {
    bool overflow = false;
    bool tinyInexact = false;  // below the normal range (after rounding) and rounded
};

// The bits of the nearest value of `format` (sign left out). `a` is used up.
std::uint64_t Bits(Decimal& a, const Format& format, Range& range) {
    const int infinityExponent = (1 << format.exponentBits) - 1;
    bool& overflow = range.overflow;
    if (a.count == 0) {
        return 0;
    }
    if (a.point < -330) {
        range.tinyInexact = true;
        return 0;
    }
    if (a.point > 310) {
        overflow = true;
        return std::uint64_t{static_cast<unsigned>(infinityExponent)} << format.mantissaBits;
    }
    // Halve or double into [0.5, 1), counting the powers of two.
    static constexpr int kPowerShift[] = {1, 3, 6, 9, 13, 16, 19, 23, 26};
    constexpr int kShifts = static_cast<int>(sizeof kPowerShift / sizeof kPowerShift[0]);
    int exponent = 0;
    while (a.point > 0) {
        const int n = a.point >= kShifts ? 27 : kPowerShift[a.point];
        Shift(a, -n);
        exponent += n;
    }
    while (a.point < 0 || (a.point == 0 && a.digit[0] < 5)) {
        const int n = -a.point >= kShifts ? 27 : kPowerShift[-a.point];
        Shift(a, n);
        exponent -= n;
    }
    --exponent;  // [0.5, 1) is 2^-1 times [1, 2)
    bool tiny = false;
    if (exponent < format.bias + 1) {
        // Below the normal range. Tiny unless rounding to the full precision
        // would carry it up to the smallest normal (tininess after rounding).
        tiny = true;
        if (exponent == format.bias) {
            Decimal full = a;
            Shift(full, 1 + format.mantissaBits);
            tiny = RoundedInteger(full) != std::uint64_t{2} << format.mantissaBits;
        }
        const int n = format.bias + 1 - exponent;
        Shift(a, -n);
        exponent += n;
    }
    if (exponent - format.bias >= infinityExponent) {
        overflow = true;
        return std::uint64_t{static_cast<unsigned>(infinityExponent)} << format.mantissaBits;
    }
    Shift(a, 1 + format.mantissaBits);
    const bool inexact = a.truncated || a.count > a.point;
    std::uint64_t mantissa = RoundedInteger(a);
    if (mantissa == std::uint64_t{2} << format.mantissaBits) {
        // Rounding carried into a new leading bit.
        mantissa >>= 1;
        ++exponent;
        if (exponent - format.bias >= infinityExponent) {
            overflow = true;
            return std::uint64_t{static_cast<unsigned>(infinityExponent)} << format.mantissaBits;
        }
    }
    if ((mantissa & (std::uint64_t{1} << format.mantissaBits)) == 0) {
        exponent = format.bias;  // subnormal
    }
    range.tinyInexact = tiny && inexact;
    const std::uint64_t fraction = mantissa & ((std::uint64_t{1} << format.mantissaBits) - 1);
    return fraction |
           (std::uint64_t{static_cast<unsigned>(exponent - format.bias)} << format.mantissaBits);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `p` starts with `word` (lower case), in any case.
bool StartsWith(const char* p, const char* word) {
    for (; *word != '\0'; ++p, ++word) {
        if ((*p | 0x20) != *word) {
            return false;
        }
    }
    return true;
}

enum class Special { None, Infinity, NotANumber };

struct Parsed {
    Decimal number;
    bool negative = false;
    Special special = Special::None;
};

// The number at `text`, or null when there is none; the end otherwise.
const char* Parse(const char* text, Parsed& out) {
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        out.negative = *p == '-';
        ++p;
    }
    if (StartsWith(p, "inf")) {
        out.special = Special::Infinity;
        return p + (StartsWith(p, "infinity") ? 8 : 3);
    }
    if (StartsWith(p, "nan")) {
        out.special = Special::NotANumber;
        p += 3;
        if (*p == '(') {
            const char* q = p + 1;
            while (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_') {
                ++q;
            }
            if (*q == ')') {
                p = q + 1;
            }
        }
        return p;
    }
    Decimal& a = out.number;
    bool anyDigit = false;
    bool sawPoint = false;
    for (;; ++p) {
        if (*p == '.' && !sawPoint) {
            sawPoint = true;
            continue;
        }
        if (!IsDigit(*p)) {
            break;
        }
        anyDigit = true;
        if (*p == '0' && a.count == 0) {
            a.point -= sawPoint ? 1 : 0;  // a leading zero
            continue;
        }
        a.point += sawPoint ? 0 : 1;
        if (a.count < kMaxDigits) {
            a.digit[a.count++] = static_cast<unsigned char>(*p - '0');
        } else if (*p != '0') {
            a.truncated = true;
        }
    }
    if (!anyDigit) {
        return nullptr;
    }
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '+' || *q == '-') {
            ++q;
        }
        if (IsDigit(*q)) {
            int exponent = 0;
            for (; IsDigit(*q); ++q) {
                exponent = exponent < 100000 ? exponent * 10 + (*q - '0') : exponent;
            }
            a.point += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }
    Trim(a);
    return p;
}

// Exact powers of ten of a double.
constexpr double kPowerOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A short number as one correctly rounded operation on exact operands
// (m * 10^p or m / 10^p, in T itself).
template <typename T>
bool Quick(const Decimal& a, int largestPower, std::uint64_t largestMantissa, T& out) {
    const int power = a.point - a.count;
    if (a.truncated || a.count > 19 || power < -largestPower || power > largestPower) {
        return false;
    }
    std::uint64_t mantissa = 0;
    for (int i = 0; i < a.count; ++i) {
        mantissa = mantissa * 10 + a.digit[i];
    }
    if (mantissa > largestMantissa) {
        return false;
    }
    const auto m = static_cast<T>(mantissa);
    out = power < 0 ? m / static_cast<T>(kPowerOfTen[-power])
                    : m * static_cast<T>(kPowerOfTen[power]);
    return true;
}

template <typename T, typename Word>
T Read(const char* text, char** end, const Format& format, int largestPower) {
    Parsed parsed;
    const char* stop = Parse(text, parsed);
    if (end != nullptr) {
        *end = const_cast<char*>(stop != nullptr ? stop : text);
    }
    if (stop == nullptr) {
        return 0;
    }
    T value = 0;
    if (parsed.special == Special::Infinity) {
        value = std::numeric_limits<T>::infinity();
    } else if (parsed.special == Special::NotANumber) {
        value = std::numeric_limits<T>::quiet_NaN();
    } else if (!Quick(parsed.number, largestPower, std::uint64_t{1} << (format.mantissaBits + 1),
                      value)) {
        Range range;
        const auto bits = static_cast<Word>(Bits(parsed.number, format, range));
        std::memcpy(&value, &bits, sizeof value);
        if (range.overflow || range.tinyInexact) {
            errno = ERANGE;
        }
    }
    return parsed.negative ? -value : value;
}

}  // namespace

double DecimalToDouble(const char* text, char** end) {
    static_assert(sizeof(double) == sizeof(std::uint64_t) &&
                  std::numeric_limits<double>::is_iec559);
    return Read<double, std::uint64_t>(text, end, kDouble, 22);
}

float DecimalToFloat(const char* text, char** end) {
    static_assert(sizeof(float) == sizeof(std::uint32_t) && std::numeric_limits<float>::is_iec559);
    return Read<float, std::uint32_t>(text, end, kFloat, 10);
}

}  // namespace pb
