#!/usr/bin/env python3
"""Builds Fortran programs (formatted and list-directed writes of chosen values; formatted and
list-directed reads of chosen records), runs them with gfortran and stores what they wrote as
write_cases.txt and read_cases.txt, the tables that ftools/tests/fformat_test.cpp checks.

  python3 gen.py            regenerate write_cases.txt beside this script
  python3 gen.py --random N --out FILE   N random values per real format into FILE and
                                         random read fields into FILE.read (a local check)

Case file lines (tab-separated):
  F <format>          a case: the format text, or * for list-directed output
  V <t> <value>       a value: i integer, r real(4) bits (hex), d real(8) bits, l T/F, a text
  O <record>          one output record, in order
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

REAL_VALUES = [
    0.0, -0.0, 1.0, -1.0, 0.1, -0.1, 0.09999995, 0.099999995, 0.0999999, 0.09999999999999999,
    0.0999995, 0.99999949, 0.9999995, 0.99999951, 999999.5, 999999.4, 999999.49999, 1e6,
    999999.0, 9999995.0, 99999.95, 9999.995, 99.99995, 9.9999996, 9.999995, 0.5, 0.25, 0.35,
    0.125, 1.5, 2.5, 0.15, 0.05, 0.95, 0.995, 4.35, 9.5, 10.5, 1e-5, 1.2345678901234,
    123456.789, 3.141592653589793, -3.141592653589793, 1e10, -1e10, 1e-10, 1e22, 1e23,
    1e100, -1e100, 1e-100, 1e300, -1e-300, 1.7976931348623157e308, 2.2250738585072014e-308,
    5e-324, 12345678901.0, 123.456, -0.0001, 0.0005, 0.00049999, 7.0, 1e15, 1e16,
    1.0 / 3.0, 2.0 / 3.0, 1e5, 100.0, 1e-1 * 1e-1, 0.0099999995, 0.00999999, 1e99, 9.9999e99,
    9.99999999e99, 1e-99, 43955.0, 43945.0, 43935.0, 25.0, 150.0, 250.0, 0.0625, 1.5e-99, 65536.0, 16777216.0,
    123456789.0, 3.4028234663852886e38, 1.1754943508222875e-38, 1.401298464324817e-45,
    0.099999994, 999999.44, 9.999999e-3, float('inf'), float('-inf'), float('nan'),
]

REAL_FORMATS = [
    "(f10.3)", "(f6.2)", "(f4.1)", "(f3.1)", "(f8.0)", "(f13.6)", "(f20.10)", "(f0.2)",
    "(f0.0)", "(f0.5)", "(f40.20)", "(2pf10.3)", "(-1pf10.3)", "(-3pf10.2)", "(f5.2)",
    "(F9.4)", "(e13.6)", "(E10.3)", "(e9.3)", "(e12.4e3)", "(e15.6e1)", "(e8.1)", "(e20.12)",
    "(1pe13.6)", "(2pe13.6)", "(-1pe13.6)", "(e13.6e4)", "(e30.20)", "(e7.1)", "(es13.6)",
    "(es10.3)", "(es12.4e3)", "(ES25.16)", "(es9.1)", "(g13.6)", "(1Pg13.6)", "(1Pg16.8)",
    "(g14.5)", "(g14.4)", "(g10.3)", "(g8.3)", "(g5.1)", "(g12.4e3)", "(g25.17)",
    "(1pg25.17)", "(2pg13.6)", "(-1pg13.6)", "(g15.7e2)", "(g11.1)", "(g0)", "(g0.3)",
    "(g0.10)", "(g0.13)", "(-2pf10.0)", "(g0.21)", "(1p,g0)", "(g13.6e1)", "(g9.6)", "(1pg10.3)", "(g7.1)",
]

INT_VALUES = [0, 1, -1, 7, -7, 999, 1000, -99, -100, 12345, 123456789, -2147483648,
              2147483647, 9223372036854775807, -9223372036854775808, 1000000, -1000000]
INT_FORMATS = ["(i13)", "(i7)", "(I10)", "(I6)", "(i5.3)", "(i5.0)", "(i3)", "(i0)", "(i1)",
               "(i20)", "(g10.3)", "(g0)", "(i3.3)", "(i2.2)", "(i8.8)", "(i4.0)"]

LOGICAL_FORMATS = ["(l7)", "(l1)", "(L3)", "(g5.2)", "(g0)"]
TEXT_VALUES = ["abc", "", "hello world", "x", "it's", "a  "]
TEXT_FORMATS = ["(a)", "(a5)", "(a2)", "(a3)", "(g10.3)", "(g0)"]

# Formats with several values: (format, [values]) with values as (type, python value).
def ints(*v):
    return [("i", x) for x in v]

def dbls(*v):
    return [("d", x) for x in v]

def flts(*v):
    return [("r", x) for x in v]

MULTI = [
    ("(8I10)", ints(*range(1, 11))),
    ("(8I10)", ints(*range(1, 9))),
    ("(6E13.6)", dbls(*[1.5 * k - 4 for k in range(8)])),
    ("(20I4)", ints(*range(-3, 22))),
    ("(80L1)", [("l", k % 3 == 0) for k in range(85)]),
    ("(1x,a,i10,1x,i12,3(1x,g14.5),1x,a)",
     [("a", "name"), ("i", 42), ("i", -7)] + dbls(1.5, -2.25e-7, 1e12) + [("a", "end")]),
    ("(i3.3,'.' , i2.2,'.' , f6.3 )", ints(7, 5) + dbls(3.14159)),
    ("(/a)", [("a", "text")]),
    ("(a,g14.4,a)", [("a", "x="), ("d", 0.5), ("a", " m")]),
    ("(a,5x)", [("a", "ab")]),
    ("(a,5x,a)", [("a", "ab"), ("a", "cd")]),
    ("(a,t10,a,tl3,a)", [("a", "ab"), ("a", "cd"), ("a", "x")]),
    ("(a,tr2,a,t2,a)", [("a", "abcdef"), ("a", "gh"), ("a", "Z")]),
    ("(2(i3,1x),/,'x')", ints(1, 2)),
    ("(a,2(i3))", [("a", "t")] + ints(*range(1, 8))),
    ("(i2,2(1x,i3))", ints(*range(1, 8))),
    ("(i2,3(1x,i3),i4)", ints(*range(1, 12))),
    ("(i2,2(1x,2(i2,'-')))", ints(*range(1, 14))),
    ("(3(i3,:,','))", ints(1, 2)),
    ("(3(i3,','))", ints(1, 2)),
    ("(i3,' end')", ints(1)),
    ("('hello')", []),
    ("('a', i5, 'b')", []),
    ("(i5)", []),
    ("(1pe10.2,e10.2,f8.2,g10.3)", dbls(1.5, 1.5, 1.5, 1.5)),
    ("(2pe12.4,3(f8.2))", dbls(*[1.25 * k for k in range(1, 9)])),
    ("(i2,3/,i2)", ints(1, 2)),
    ("(//)", []),
    ("(a/a//a)", [("a", "1"), ("a", "2"), ("a", "3")]),
    ("(5x,'x')", []),
    ("(2i4,:,' more')", ints(1, 2)),
    ("(2i4,' more')", ints(1, 2)),
    ("(1pg13.6,g13.6)", dbls(1e10, 1e10)),
    ("(2(1pg13.6),g13.6)", flts(0.1, 1e-3, 1e10)),
    ("(a,'it''s',a)", [("a", "<"), ("a", ">")]),
    ('(a,"say ""hi""",a)', [("a", "<"), ("a", ">")]),
    ("( 1X , A , 2 X , I 5 )", [("a", "b")] + ints(12)),
    ("(1p,e10.3,0p,e10.3)", dbls(2.5, 2.5)),
    ("(g12.5,l3,a4,i4)", dbls(1.0) + [("l", True), ("a", "ab"), ("i", 5)]),
    ("(2g8.2)", ints(12345) + [("l", False)]),
    ("(t5,i3,t1,i2)", ints(123, 45)),
    ("(i3,tl5,i2)", ints(123, 45)),
]

LIST_CASES = [
    ints(1), ints(-2147483647), ints(2147483647, 0, -5), ints(12345678901, 1), [("a", "abc")],
    [("a", "ab"), ("a", "cd")], [("a", "x"), ("i", 5)], [("i", 5), ("a", "x")],
    [("l", True)], [("l", True), ("l", False)], [("a", "t"), ("l", True), ("a", "u")],
    [("i", 3), ("l", False), ("i", 4)],
    flts(1.0), flts(-1.0), flts(0.0), flts(-0.0), flts(0.1), flts(1e10), flts(1e-10),
    flts(123456789.0), flts(3.4028234663852886e38), flts(1.1754943508222875e-38),
    flts(0.099999994), flts(999999.5), flts(9999999.0), flts(99999999.0), flts(1e8), flts(1e9),
    flts(float('inf')), flts(float('-inf')), flts(float('nan')), flts(2.5, -7.125),
    dbls(1.0), dbls(-1.0), dbls(0.0), dbls(-0.0), dbls(0.1), dbls(1e10), dbls(1e-10),
    dbls(1e100), dbls(-1e-100), dbls(1.7976931348623157e308), dbls(5e-324), dbls(1e16),
    dbls(1e17), dbls(123456789012345678.0), dbls(3.141592653589793), dbls(float('inf')),
    dbls(float('nan')), dbls(0.099999999999999992),
    [("i", 1), ("r", 1.0), ("d", 1.0), ("l", True), ("a", "txt"), ("i", -3)],
    [("a", "v="), ("r", 2.5)], [("r", 2.5), ("a", "x")],
]


def fbits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def dbits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def fortran_value(t, v):
    if t == "i":
        if v == -9223372036854775808:
            return "(-9223372036854775807_8-1_8)"
        return "%d_8" % v
    if t == "r":
        return "transfer(int(z'%016X',8),0.0)" % fbits(v)
    if t == "d":
        return "transfer(int(z'%016X',8),0d0)" % dbits(v)
    if t == "l":
        return ".true." if v else ".false."
    return "'" + v.replace("'", "''") + "'"


def case_value(t, v):
    if t == "i":
        return "%d" % v
    if t == "r":
        return "%08X" % fbits(v)
    if t == "d":
        return "%016X" % dbits(v)
    if t == "l":
        return "T" if v else "F"
    return v


def build_cases(nrandom, seed):
    cases = []
    rnd = random.Random(seed)
    extra = []
    for _ in range(nrandom):
        e = rnd.randint(-40, 40)
        extra.append(rnd.choice([1, -1]) * rnd.random() * 10.0 ** e)
        digits = rnd.randint(1, 8)
        # values close to a rounding boundary
        m = rnd.randint(1, 10 ** digits - 1)
        extra.append((m + 0.5) * 10.0 ** rnd.randint(-12, 12))
        extra.append(10.0 ** rnd.randint(-20, 20) * (1 - 0.5 * 10.0 ** -rnd.randint(1, 9)))
    for fmt in REAL_FORMATS:
        for v in REAL_VALUES + extra:
            for t in ("r", "d"):
                if t == "r":
                    try:
                        struct.pack("<f", v)
                    except OverflowError:
                        continue
                cases.append((fmt, [(t, v)]))
    for fmt in INT_FORMATS:
        for v in INT_VALUES:
            cases.append((fmt, [("i", v)]))
    for fmt in LOGICAL_FORMATS:
        for v in (True, False):
            cases.append((fmt, [("l", v)]))
    for fmt in TEXT_FORMATS:
        for v in TEXT_VALUES:
            cases.append((fmt, [("a", v)]))
    cases += MULTI
    for vals in LIST_CASES:
        cases.append(("*", vals))
    return cases


def fortran_source(cases):
    lines = ["program gen", "  implicit none"]
    nsub = (len(cases) + 199) // 200
    lines += ["  call s%d" % k for k in range(nsub)]
    lines.append("contains")
    for k in range(nsub):
        lines.append("subroutine s%d" % k)
        for fmt, vals in cases[k * 200:(k + 1) * 200]:
            lines.append("  write(*,'(a)') '@@'")
            fspec = "*" if fmt == "*" else '"' + fmt.replace('"', '""') + '"'
            args = [fortran_value(t, v) for t, v in vals]
            if fmt == "*":
                # list-directed output of default (4-byte) integers where they fit
                args = ["%d" % v if t == "i" and -2**31 < v < 2**31 else a
                        for (t, v), a in zip(vals, args)]
            stmt = "  write(*,%s) " % fspec
            # continuation lines keep long statements legal
            body = ", ".join(args)
            if not body:
                lines.append(stmt)
                continue
            chunks = [body[j:j + 100] for j in range(0, len(body), 100)]
            lines.append(stmt + "&")
            for j, c in enumerate(chunks):
                lines.append("    &" + c + ("&" if j + 1 < len(chunks) else ""))
        lines.append("end subroutine")
    lines.append("end program")
    return "\n".join(lines) + "\n"


# Read cases: (format or *, input records, targets). Targets: i4 i2 i1 i8 (integers), r4 r8
# (reals), l (logical), c3 c8 (character(3), character(8)). Targets start as -99, -99.0,
# .true. and 'zz'.
def rd(fmt, lines, *targets):
    return (fmt, lines, list(targets))

READ_CASES = [
    rd("(i5)", ["   12"], "i4"), rd("(i5)", ["1 2"], "i4"), rd("(i5)", [" -12 "], "i4"),
    rd("(i5)", ["-  12"], "i4"), rd("(i5)", ["12-"], "i4"), rd("(i5)", ["+"], "i4"),
    rd("(i5)", ["-"], "i4"), rd("(i5)", ["1.0"], "i4"), rd("(i5)", [""], "i4"),
    rd("(i5)", ["     "], "i4"), rd("(i5)", ["12345678"], "i4"), rd("(i5)", ["1e3"], "i4"),
    rd("(i5)", ["  +7"], "i4"), rd("(i5)", ["1+2"], "i4"), rd("(i5)", ["a"], "i4"),
    rd("(i10)", ["2147483648"], "i4"), rd("(i11)", ["-2147483648"], "i4"),
    rd("(i11)", ["-2147483649"], "i4"), rd("(i3)", ["128"], "i1"), rd("(i4)", ["-128"], "i1"),
    rd("(i3)", ["127"], "i1"), rd("(i6)", ["32768"], "i2"), rd("(i6)", ["-32768"], "i2"),
    rd("(i19)", ["9223372036854775807"], "i8"), rd("(i19)", ["9223372036854775808"], "i8"),
    rd("(i20)", ["-9223372036854775808"], "i8"), rd("(i3,i3)", ["1  2  3"], "i4", "i4"),
    rd("(2i3)", ["  1"], "i4", "i4"), rd("(i3)", ["  7 extra"], "i4"),
    rd("(i3)", [], "i4"), rd("(i3/i3)", ["  1", "  2"], "i4", "i4"),
    rd("(i3/i3)", ["  1"], "i4", "i4"), rd("(2i3)", ["  1  2", "  3  4"], "i4", "i4", "i4", "i4"),
    rd("(i3,2(i2))", ["  1 2 3", " 4 5", " 6 7"], "i4", "i4", "i4", "i4", "i4", "i4", "i4"),
    rd("(t5,i3,tl6,i2)", ["1234567890"], "i4", "i4"), rd("(2x,i2,3x,i2)", ["1234567890"], "i4", "i4"),
    rd("(i2,tr1,i2,t1,i1)", ["12345"], "i4", "i4", "i4"),
    rd("(f13.6)", ["1500"], "r8"), rd("(f13.6)", ["1500"], "r4"), rd("(f13.6)", ["1.5E3"], "r8"),
    rd("(f13.6)", ["1.5e3"], "r8"), rd("(f13.6)", ["1.5+3"], "r8"), rd("(f13.6)", ["1.5D3"], "r8"),
    rd("(f13.6)", ["1.5d3"], "r8"), rd("(f13.6)", ["-1.5-3"], "r8"), rd("(f13.6)", [" 1 . 5 E 3"], "r8"),
    rd("(f13.6)", ["-.5"], "r8"), rd("(f13.6)", ["."], "r8"), rd("(f13.6)", ["E3"], "r8"),
    rd("(f13.6)", ["1.5E"], "r8"), rd("(f13.6)", ["1.5E+"], "r8"), rd("(f13.6)", ["inf"], "r8"),
    rd("(f13.6)", ["-Infinity"], "r8"), rd("(f13.6)", ["NaN"], "r4"), rd("(f13.6)", ["1.5x"], "r8"),
    rd("(f13.6)", ["1e400"], "r8"), rd("(f13.6)", ["1e-400"], "r8"), rd("(f13.6)", ["1e39"], "r4"),
    rd("(f13.6)", ["0.1"], "r4"), rd("(f13.6)", ["0.1"], "r8"), rd("(f13.6)", [""], "r8"),
    rd("(f40.0)", ["1234567890123456789012345678901234567890"], "r8"),
    rd("(f40.0)", ["0.1000000000000000055511151231257827021181"], "r8"),
    rd("(f30.0)", ["9007199254740993"], "r8"), rd("(f30.0)", ["16777217"], "r4"),
    rd("(f5.2)", ["12345"], "r8"), rd("(f5.2)", ["-1234"], "r8"), rd("(f5.2)", ["1e2"], "r8"),
    rd("(2pf10.2)", ["1.5"], "r8"), rd("(2pf10.2)", ["1.5e0"], "r8"), rd("(-2pf10.2)", ["1.5"], "r8"),
    rd("(e13.6)", ["1500"], "r8"), rd("(g13.6)", ["1500"], "r8"), rd("(1pg13.6)", ["1.5"], "r8"),
    rd("(es13.6)", ["  1.5"], "r4"), rd("(f8.3)", ["+1.5"], "r8"), rd("(f8.3)", ["1,5"], "r8"),
    rd("(f8.3)", ["--1"], "r8"), rd("(f8.3)", ["1.2.3"], "r8"), rd("(f8.3)", ["  -0"], "r8"),
    rd("(f8.3,f8.3)", ["     1.5"], "r8", "r8"), rd("(3f4.1)", ["1.5 2.5 3.5"], "r4", "r4", "r4"),
    rd("(f13.6)", ["1.5q3"], "r8"), rd("(f13.6)", ["1.5e 3"], "r8"),
    rd("(l7)", [" .TRUE."], "l"), rd("(l7)", ["T"], "l"), rd("(l7)", ["  f"], "l"),
    rd("(l7)", ["x"], "l"), rd("(l7)", [""], "l"), rd("(l7)", [".t"], "l"), rd("(l7)", ["true"], "l"),
    rd("(l7)", [".F."], "l"), rd("(l1,l1)", ["FT"], "l", "l"), rd("(l3)", [" .x"], "l"),
    rd("(a5)", ["abcdefg"], "c3"), rd("(a5)", ["abcdefg"], "c8"), rd("(a)", ["abcdefghij"], "c3"),
    rd("(a)", ["abcdefghij"], "c8"), rd("(a)", ["ab"], "c8"), rd("(a3,a3)", ["abcdef"], "c3", "c8"),
    rd("(a10)", ["ab"], "c8"), rd("(a)", [""], "c3"), rd("(g5.1)", ["abcdefg"], "c3"),
    rd("(i3,a)", ["  5hello"], "i4", "c8"), rd("(g10.3)", ["       123"], "i4"),
    rd("(g10.3)", ["         T"], "l"), rd("(i5)", ["  1.5"], "r8"), rd("(f5.1)", ["   12"], "i4"),
    rd("*", ["1 2 3"], "i4", "i4", "i4"), rd("*", ["1,2,3"], "i4", "i4", "i4"),
    rd("*", ["1,,3"], "i4", "i4", "i4"), rd("*", [",2"], "i4", "i4"), rd("*", ["1 , 2"], "i4", "i4"),
    rd("*", ["2*5"], "i4", "i4"), rd("*", ["2*"], "i4", "i4"), rd("*", ["2* 7"], "i4", "i4", "i4"),
    rd("*", ["1 /"], "i4", "i4"), rd("*", ["1/2"], "i4", "i4"), rd("*", ["/"], "i4"),
    rd("*", ["1.5D3"], "r8"), rd("*", ["1.5d3"], "r8"), rd("*", ["1.5+3"], "r8"),
    rd("*", ["'it''s'"], "c8"), rd("*", ['"a b"'], "c8"), rd("*", ["abc def"], "c8", "c8"),
    rd("*", ["1", "2"], "i4", "i4"), rd("*", ["1,", "2"], "i4", "i4"),
    rd("*", ["1,", ",2"], "i4", "i4", "i4"), rd("*", [".TRUE. F t .false."], "l", "l", "l", "l"),
    rd("*", ["true"], "l"), rd("*", ["1.0"], "i4"), rd("*", ["1e3"], "i4"), rd("*", ["abc"], "i4"),
    rd("*", ["1"], "r4"), rd("*", ["3*1.5"], "r4", "r4"), rd("*", ["2*1 3"], "i4", "i4", "i4"),
    rd("*", ["'abc", "def'"], "c8"), rd("*", [], "i4"), rd("*", ["1"], "i4", "i4"),
    rd("*", ["-7"], "i1"), rd("*", ["300"], "i1"), rd("*", [" ", "5"], "i4"),
    rd("*", ["  ,  "], "i4", "i4"), rd("*", ["1 2 3 4", "5"], "i4", "i4"),
    rd("*", ["abcdefghijkl"], "c8"), rd("*", ["'abcdefghijk'"], "c3"), rd("*", ["nan"], "r8"),
    rd("*", ["-inf"], "r8"), rd("*", ["Infinity"], "r4"), rd("*", ["0.1"], "r4"),
    rd("*", ["0.1"], "r8"), rd("*", ["1 2", "3"], "i4", "i4"),
    rd("*", ["5 'x' T 2.5"], "i4", "c3", "l", "r8"), rd("*", ["a,b/c"], "c3", "c3", "c3"),
    rd("*", ["1 2 / 3"], "i4", "i4", "i4"), rd("*", ["2*'ab'"], "c3", "c3"),
    rd("*", ["1", "/"], "i4", "i4"), rd("*", [" 12 ", ""], "i4"),
    rd("*", ["1.5e"], "r8"), rd("*", ["+5"], "i4"), rd("*", ["- 5"], "i4"), rd("*", ["1,2,"], "i4", "i4", "i4"),
    rd("*", [".5"], "r8"), rd("*", ["5."], "r8"), rd("*", ["T"], "i4"), rd("*", ["0*1"], "i4"),
    rd("*", ["x"], "l"), rd("*", ["1.5"], "l"),
    rd("*", ["3*4"], "i4", "i4", "r8"), rd("*", ["2*4"], "i4", "i8"), rd("*", ["2* 5"], "i4", "r8", "i4"),
    rd("*", ["2*'ab' 1"], "c3", "c8", "i4"), rd("(f8.3)", ["-"], "r8"), rd("(f8.3,f8.3)", ["-,85"], "r8", "r8"),
    rd("(f20.3)", ["e50000"], "r8"), rd("(f20.3)", ["1e9999"], "r8"), rd("(f20.3)", ["1e-9996"], "r8"),
    rd("(f20.3)", ["1e-9997"], "r8"), rd("(f20.3)", ["1e10002"], "r8"), rd("(f20.3)", ["1e10003"], "r8"),
    rd("(f20.3)", ["1.e10002"], "r8"), rd("(f20.3)", ["1.e9999"], "r8"),
    rd("*", ["1e99999"], "r8"), rd("(i8)", ["1,2"], "i4", "i4"), rd("(l8)", ["t,f"], "l", "l"),
]

READ_DECL = {"i4": ("integer(4)", "i4"), "i2": ("integer(2)", "i2"), "i1": ("integer(1)", "i1"),
             "i8": ("integer(8)", "i8"), "r4": ("real(4)", "r4"), "r8": ("real(8)", "r8"),
             "l": ("logical", "lg"), "c3": ("character(3)", "c3"), "c8": ("character(8)", "c8")}


def random_read_cases(n, seed):
    rnd = random.Random(seed)
    cases = []
    for _ in range(n):
        f = "".join(rnd.choice("0123456789.+-eEdD ,") for _ in range(rnd.randint(0, 8)))
        cases.append(rd("(f8.3)", [f], "r8"))
        cases.append(rd("(f8.3)", [f], "r4"))
        cases.append(rd("(2pe8.2)", [f], "r8"))
        cases.append(rd("(i8)", [f], "i4"))
        cases.append(rd("(l8)", [f.replace("e", "t").replace("d", "f")], "l"))
        g = " ".join(rnd.choice(["1", "-2", "3.5", ",", "2*", "3*4", "/", "1.5d2", "'a b'", "x",
                                 "", ",,", "7", "1e5"]) for _ in range(rnd.randint(0, 6)))
        cases.append(rd("*", [g, "9 8 7"], "i4", "i4", "r8"))
        cases.append(rd("*", [g], "r8", "r8", "c3"))
    return cases


def read_source(cases):
    out = ["program rgen", "  implicit none", "  integer :: ios, k"]
    for t, (decl, name) in READ_DECL.items():
        out.append("  %s :: %s(20)" % (decl, name))
    for fmt, lines, targets in cases:
        out.append("  i4 = -99; i2 = -99; i1 = -99; i8 = -99; r4 = -99.0; r8 = -99d0; lg = .true.")
        out.append("  c3 = 'zz'; c8 = 'zz'")
        out.append("  open(10, file='rgen.tmp', status='replace', form='formatted')")
        for ln in lines:
            out.append("  write(10,'(a)') '%s'" % ln.replace("'", "''"))
        out.append("  rewind(10)")
        used = {}
        refs = []
        for t in targets:
            used[t] = used.get(t, 0) + 1
            refs.append("%s(%d)" % (READ_DECL[t][1], used[t]))
        fspec = "*" if fmt == "*" else '"' + fmt.replace('"', '""') + '"'
        out.append("  read(10, %s, iostat=ios) %s" % (fspec, ", ".join(refs)))
        out.append("  close(10, status='delete')")
        out.append("  write(*,'(a)') '@@'")
        out.append("  write(*,'(i0)') merge(0, merge(-1, 1, ios < 0), ios == 0)")
        for t, r in zip(targets, refs):
            if t.startswith("i"):
                out.append("  write(*,'(i0)') %s" % r)
            elif t == "r4":
                out.append("  write(*,'(z8.8)') transfer(%s, 0_4)" % r)
            elif t == "r8":
                out.append("  write(*,'(z16.16)') transfer(%s, 0_8)" % r)
            elif t == "l":
                out.append("  write(*,'(l1)') %s" % r)
            else:
                out.append("  write(*,'(3a)') '[', %s, ']'" % r)
    out.append("end program")
    return "\n".join(out) + "\n"


def make_read_cases(out_path, cases):
    src = read_source(cases)
    with tempfile.TemporaryDirectory() as tmp:
        fsrc = os.path.join(tmp, "rgen.f90")
        with open(fsrc, "w") as f:
            f.write(src)
        exe = os.path.join(tmp, "rgen")
        subprocess.run(["gfortran", "-O0", fsrc, "-o", exe], check=True)
        res = subprocess.run([exe], check=True, capture_output=True, cwd=tmp).stdout.decode("latin-1")
    blocks = res.split("@@\n")[1:]
    assert len(blocks) == len(cases)
    names = {0: "Ok", -1: "End", 1: "Error"}
    with open(out_path, "w", encoding="latin-1") as f:
        for (fmt, lines, targets), blk in zip(cases, blocks):
            vals = blk.split("\n")[:-1]
            f.write("R\t%s\n" % fmt)
            for ln in lines:
                f.write("L\t%s\n" % ln)
            for t in targets:
                f.write("T\t%s\n" % t)
            f.write("S\t%s\n" % names[int(vals[0])])
            for v in vals[1:]:
                f.write("X\t%s\n" % v)


def main():
    nrandom = 0
    out = os.path.join(HERE, "write_cases.txt")
    args = sys.argv[1:]
    if "--random" in args:
        nrandom = int(args[args.index("--random") + 1])
    if "--out" in args:
        out = args[args.index("--out") + 1]
    if nrandom == 0:
        make_read_cases(os.path.join(HERE, "read_cases.txt"), READ_CASES)
    else:
        make_read_cases(out + ".read", READ_CASES + random_read_cases(nrandom, 777))
    cases = build_cases(nrandom, 12345)
    src = fortran_source(cases)
    with tempfile.TemporaryDirectory() as tmp:
        fsrc = os.path.join(tmp, "gen.f90")
        with open(fsrc, "w") as f:
            f.write(src)
        exe = os.path.join(tmp, "gen")
        subprocess.run(["gfortran", "-O0", "-fno-range-check", fsrc, "-o", exe], check=True)
        res = subprocess.run([exe], check=True, capture_output=True).stdout.decode("latin-1")
    blocks = res.split("@@\n")[1:]
    assert len(blocks) == len(cases), (len(blocks), len(cases))
    with open(out, "w", encoding="latin-1") as f:
        for (fmt, vals), blk in zip(cases, blocks):
            f.write("F\t%s\n" % fmt)
            for t, v in vals:
                f.write("V\t%s\t%s\n" % (t, case_value(t, v)))
            recs = blk.split("\n")[:-1]
            for r in recs:
                f.write("O\t%s\n" % r)


if __name__ == "__main__":
    main()
