#!/usr/bin/env python3
"""Works out the expected cases of tests/number_reading_test.cpp and tests/number_writing_test.cpp
on exact rationals (fractions.Fraction and integers), independently of the program and of any
library's number reading or writing.

    python3 tests/data/number_text_cases.py reading   # the table of read bit patterns
    python3 tests/data/number_text_cases.py writing   # the table of written texts

Reading. The program reads a text step by step in the 80-bit format, every operation rounded to
nearest, ties to even, to a 64-bit significand (subnormals below 2^-16382, rounded once): the
significand m := m * 10 + digit over all digits (the first 19 exact); a power of ten built from 1
by successive multiplications by 10, each rounded (exact up to 10^27, rounded from 10^28 on);
a scale above 10^4930 applied as 10^4930 first and then the rest; then one multiplication or
division. So a reading is not always the 80-bit value nearest the decimal: 1e30 reads one unit
below it, as 10^28 and 10^29 were rounded on the way. Each case's comment says how far the
reading lies from the nearest value in units of the last place, counted away from zero.

Writing. A value's text has 15 significant digits, rounded half up, in the general format (fixed
notation when the first digit stands from the 10^-5 place to the 10^14 place, or to the 10^15
place when rounding carried into a 16th digit; else with a capital "E"). The writer reaches the
digits through up to 4951 rounded divisions or multiplications by 10, each within 2^-64 of its
value, so a value whose rest beyond the 15th digit lies that near a half may be rounded either way
without a fault: such values are not drawn (margin() below bounds the nearness).
"""

import random
import sys
from fractions import Fraction

BIAS = 16383
MIN_NORMAL_EXPONENT = -16382
QUANTUM_BELOW_NORMAL = Fraction(1, 2**16445)
TOP = 2**16384  # the first power of two beyond the format


class Overflow(Exception):
    pass


def floor_log2(a):
    """The e with 2^e <= a < 2^(e+1), for a positive Fraction."""
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    if Fraction(2) ** (e + 1) <= a:
        e += 1
    return e


def round_half_even(x):
    whole = x.numerator // x.denominator
    rest = x - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole


class Value:
    """An 80-bit value: its sign and its exact magnitude."""

    def __init__(self, negative, magnitude):
        self.negative = negative
        self.magnitude = magnitude

    def exact(self):
        return -self.magnitude if self.negative else self.magnitude


def rounded(x, negative=None):
    """x rounded to the 80-bit format; a zero keeps the sign given."""
    if x == 0:
        return Value(bool(negative), Fraction(0))
    a = abs(x)
    e = floor_log2(a)
    quantum = Fraction(2) ** (e - 63) if e >= MIN_NORMAL_EXPONENT else QUANTUM_BELOW_NORMAL
    result = round_half_even(a / quantum) * quantum
    if result >= TOP:
        raise Overflow()
    return Value(x < 0, result)


def multiply(a, b):
    return rounded(a.exact() * b.exact(), a.negative != b.negative)


def divide(a, b):
    return rounded(a.exact() / b.exact(), a.negative != b.negative)


def add(a, b):
    return rounded(a.exact() + b.exact(), a.negative and b.negative)


def fields(v):
    """(sign and biased exponent, significand) of an 80-bit value."""
    sign = 0x8000 if v.negative else 0
    a = v.magnitude
    if a == 0:
        return sign, 0
    e = floor_log2(a)
    if e < MIN_NORMAL_EXPONENT:
        return sign, int(a / QUANTUM_BELOW_NORMAL)
    significand = a / Fraction(2) ** (e - 63)
    assert significand.denominator == 1
    return sign | (e + BIAS), int(significand)


def value_of(sign_and_exponent, significand):
    negative = bool(sign_and_exponent & 0x8000)
    exponent = sign_and_exponent & 0x7FFF
    if exponent == 0:
        return Value(negative, significand * QUANTUM_BELOW_NORMAL)
    return Value(negative, significand * Fraction(2) ** (exponent - BIAS - 63))


TEN = Value(False, Fraction(10))
POWERS = [Value(False, Fraction(1))]


def power_of_ten(k):
    while len(POWERS) <= k:
        POWERS.append(multiply(POWERS[-1], TEN))  # raises Overflow from 10^4933 on
    return POWERS[k]


def scan(text):
    """Sign, digits, digits after the point, exponent of a well-formed number text."""
    negative = text.startswith("-")
    body = text.lstrip("+-")
    mantissa, _, exponent = body.lower().partition("e")
    whole, _, fraction = mantissa.partition(".")
    return negative, whole + fraction, len(fraction), int(exponent or "0")


def read(text):
    """The program's reading of a text, step by step; raises Overflow."""
    negative, digits, fraction_length, exponent = scan(text)
    m = Value(False, Fraction(int(digits[:19] or "0")))
    for digit in digits[19:]:
        m = add(multiply(m, TEN), Value(False, Fraction(int(digit))))
    m = Value(negative, m.magnitude)
    k = exponent - fraction_length
    divide_by = k < 0
    k = abs(k)
    apply = divide if divide_by else multiply
    if k > 4930:
        m = apply(m, power_of_ten(4930))
        k -= 4930
    return apply(m, power_of_ten(k))


def nearest(text):
    """The 80-bit value nearest the text's exact value, rounded once."""
    negative, digits, fraction_length, exponent = scan(text)
    exact = int(digits) * Fraction(10) ** (exponent - fraction_length)
    return rounded(-exact if negative else exact, negative)


def units_apart(a, b):
    """How many units in the last place b lies from a, away from zero (one sign, one binade)."""
    sa, ma = fields(a)
    sb, mb = fields(b)
    assert sa == sb
    return mb - ma


READING_TEXTS = [
    # small scales, exact powers of ten
    "0.1", "0.3", "2.5", "-300", "123.456", "3.141592653589793", "1e-5", "1e19", "1e27",
    "7e27", "1e-27",
    # the first powers of ten that are rounded
    "1e28", "1.5e28", "1e29", "1e30", "-1e30", "4.7e31", "1e40", "1e-28", "1e-29", "1e-30",
    # large and small
    "1e100", "1e300", "-1e300", "1e400", "2.5e1000", "1e4000", "1e-300", "1e-4000",
    # near the top: the split at 10^4930
    "1e4930", "1e4931", "1e4932", "1.18e4932", "1.1897314953572317e4932",
    # near the bottom: the smallest normal value, subnormals, zero
    "1e-4931", "3.3621031431120935063e-4932", "1e-4940", "-1e-4945", "1e-4950",
    "3.6451995318824746e-4951", "5e-4951", "1.9e-4951", "1.8e-4951",
    # many digits
    "18446744073709551615", "18446744073709551617", "99999999999999999999",
    "3.14159265358979323846264338327950288419716939937510",
    "123456789012345678901234567890",
    "0.000000000000000000000000000000123456789012345678901234567890",
    "9999999999999999999999999999999999999999e4800",
    "1" * 255,
]


def reading_table():
    for text in READING_TEXTS:
        literal = 'std::string(255, \'1\')' if text == "1" * 255 else '"%s"' % text
        try:
            value = read(text)
        except Overflow:
            print("// %s overflows" % text)
            continue
        sign_and_exponent, significand = fields(value)
        near = nearest(text)
        apart = units_apart(near, value)
        note = "nearest" if apart == 0 else "nearest %+d" % apart
        print("ReadBitsCase{%s, 0x%04x, 0x%016x},  // %s" % (literal, sign_and_exponent,
                                                            significand, note))


def fifteen_digits(v):
    """The text of |v| to 15 significant digits, rounded half up, in the general format; how far
    the rest beyond the 15th digit lies from a half (in units of the 15th digit); and the decimal
    exponent of the first digit before rounding."""
    a = v.magnitude
    if a == 0:
        return "0", Fraction(1, 2), 0
    e = 0
    while Fraction(10) ** (e + 1) <= a:
        e += 1
    while Fraction(10) ** e > a:
        e -= 1
    scaled = a / Fraction(10) ** (e - 14)
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest >= Fraction(1, 2):
        whole += 1
    digits = str(whole)
    x = e + 1 if len(digits) == 16 else e  # a carry into a 16th digit
    if -6 < x < len(digits):
        if x >= 0:
            text = digits[: x + 1] + "." + digits[x + 1:]
        else:
            text = "0." + "0" * (-x - 1) + digits
        text = text.rstrip("0").rstrip(".")
    else:
        mantissa = (digits[0] + "." + digits[1:]).rstrip("0").rstrip(".")
        text = mantissa + "E" + str(x)
    return ("-" if v.negative else "") + text, abs(rest - Fraction(1, 2)), e


def margin(e):
    """How near a half the rest may lie and still be rounded as the exact value says: the writer
    takes about |e| rounded divisions or multiplications by 10 to reach the digits, and a few
    more steps after, each within a relative 2^-64 of its value; a unit of the 15th digit is at
    least 10^-15 of the value."""
    return (abs(e) + 40) * Fraction(10**15, 2**64) + Fraction(1, 1000)


# Values chosen by their bits: the ends of the range, powers of two.
WRITING_VALUES = [
    ("largest", 0x7FFE, 0xFFFFFFFFFFFFFFFF),
    ("2^16383", 16383 + BIAS, 1 << 63),
    ("2^100", 100 + BIAS, 1 << 63),
    ("2^53", 53 + BIAS, 1 << 63),
    ("2^64 - 1", 63 + BIAS, 0xFFFFFFFFFFFFFFFF),
    ("2^-17, exact in 12 digits", -17 + BIAS, 1 << 63),
    ("2^-100", -100 + BIAS, 1 << 63),
    ("-2^-16000", 0x8000 | (-16000 + BIAS), 1 << 63),
]


# Values nearest decimals whose rounding carries into a new first digit.
CARRYING_DECIMALS = ["999999999999999.6", "-99.99999999999996", "9.9999999999999996e-6",
                     "9.9999999999999996e-7", "9.9999999999999996e99"]


def writing_table():
    cases = []

    def take(sign_and_exponent, significand, label=None):
        text, distance, e = fifteen_digits(value_of(sign_and_exponent, significand))
        if distance < margin(e):
            return False
        cases.append((sign_and_exponent, significand, text, label))
        return True

    for label, sign_and_exponent, significand in WRITING_VALUES:
        if not take(sign_and_exponent, significand, label):
            print("// %s: too near a half" % label)
    for decimal in CARRYING_DECIMALS:
        if not take(*fields(nearest(decimal)), "nearest " + decimal):
            print("// %s: too near a half" % decimal)
    # Random significands, exponents across the whole range and each decade of fixed notation.
    draw = random.Random(4932)
    exponents = [draw.randint(-16382, 16383) for _ in range(40)] + list(range(-20, 52, 3))
    for exponent in exponents:
        while not take((0x8000 if draw.random() < 0.5 else 0) | (exponent + BIAS),
                       draw.getrandbits(63) | (1 << 63)):
            pass
    # Subnormal values, with as many significant bits as they can have or fewer.
    for _ in range(4):
        while not take(0x8000 if draw.random() < 0.5 else 0,
                       draw.getrandbits(draw.randint(4, 63)), "subnormal"):
            pass
    # A 16th digit of 5, which rounds up, and of 4, which does not, at moderate exponents.
    for e in (-300, -31, -7, -1, 0, 2, 9, 14, 15, 22, 299):
        for sixteenth in (4, 5):
            while True:
                digits = "%d%014d%d%03d" % (draw.randint(1, 9), draw.randrange(10**14), sixteenth,
                                            draw.randint(300, 700))
                value = rounded(Fraction(int(digits)) * Fraction(10) ** (e - 18),
                                draw.random() < 0.5)
                sign_and_exponent, significand = fields(value)
                if take(sign_and_exponent, significand, "16th digit %d" % sixteenth):
                    break
    for sign_and_exponent, significand, text, label in cases:
        comment = "  // " + label if label else ""
        print('WrittenCase{0x%04x, 0x%016x, "%s"},%s' % (sign_and_exponent, significand, text,
                                                          comment))


if __name__ == "__main__":
    {"reading": reading_table, "writing": writing_table}[sys.argv[1]]()
