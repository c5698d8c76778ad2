#!/usr/bin/python3
"""Checks a column file of the suite against its fixed layout, with gfortran as the oracle.

    check_layout.py --oracle FMT_ORACLE LAYOUT FILE [--skip N]

Every data line is cut into the fields of the layout (the blanks of an nX descriptor, then the
value field of its Fw.d, ESw.d or Iw descriptor). Each value field is read as a number and written
again by gfortran through the same edit descriptor (FMT_ORACLE is the reference writer built from
tests/support/fortran/fmt_oracle.f90); the two texts must be equal, the blank columns blank and the
line exactly as long as its fields. The head lines are checked too: their fixed text, the numbers
they carry (rendered by gfortran in the same way) and the heading, label by label with its blanks
and the column tag. --skip N leaves the first N lines unchecked instead of the
layout's head (for a file that holds data lines only after N lines of another kind).

A field of asterisks (a value too wide for its field) cannot be rendered again; it is counted
apart, and taken as a fault only where the layout chose its descriptor so that every value fits.
The report lists every difference; its last line reads
"LAYOUT: L lines, F fields (A of asterisks), N mismatches".
Exit status 0 when nothing differs, 1 when something does, 2 on a usage or oracle failure.

Only the standard library is used.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile


# ---------------------------------------------------------------------------------------------
# Edit descriptors

class Desc:
    """One value descriptor: kind 'F', 'ES' or 'I', width w, decimals d."""

    def __init__(self, text):
        m = re.fullmatch(r"(ES|F|I)(\d+)(?:\.(\d+))?", text)
        if not m:
            raise ValueError("bad descriptor " + text)
        self.kind = m.group(1)
        self.w = int(m.group(2))
        self.d = int(m.group(3)) if m.group(3) else 0
        self.text = text


class Field:
    """A field of a line: `blanks` blank columns (nX or 1X before the value), then the value.

    `alt` is a second descriptor used when the line's period (the field `sign_of`, an index into
    the fields of the line) is negative: the T and F columns of the PGV and instrument rows have
    one decimal fewer so that the minus sign fits."""

    def __init__(self, blanks, desc, label=None, tagged=False, label_blanks=None, alt=None,
                 sign_of=None):
        self.blanks = blanks
        self.desc = Desc(desc)
        self.alt = Desc(alt) if alt else None
        self.sign_of = sign_of
        self.label = label
        self.tagged = tagged
        self.label_blanks = label_blanks
        if self.alt is not None and self.alt.w != self.desc.w:
            raise ValueError("alternative descriptor of another width")

    @property
    def width(self):
        return self.blanks + self.desc.w


def parse_list(form):
    """'1X,F5.3, 8X,I2, 4(2X,F9.4)' -> [(blanks, descriptor), ...]."""
    out = []
    items = [s.strip() for s in form.split(",")]
    # Expand k(nX,D) groups: the group's items are separated by the comma split above.
    i = 0
    while i < len(items):
        m = re.fullmatch(r"(\d+)\((\d+)X", items[i])
        if m:
            count, blanks = int(m.group(1)), int(m.group(2))
            desc = items[i + 1].rstrip(")")
            out.extend([(blanks, desc)] * count)
            i += 2
            continue
        m = re.fullmatch(r"(\d+)X", items[i])
        if not m:
            raise ValueError("expected nX in " + form)
        out.append((int(m.group(1)), items[i + 1]))
        i += 2
    return out


# ---------------------------------------------------------------------------------------------
# Layouts. Each column: blanks before its head label, the label, whether the column tag follows
# the label, and the descriptors of its value.

# The case columns the RV and TD files begin with; F_FF, between Rrup and Rps, differs.
def case_columns(f_ff):
    return [
        (2, "damp", False, "1X,F5.3"),
        (6, "T:", True, "1X,ES11.5"),
        (6, "F:", True, "1X,ES11.5"),
        (6, "M", False, "1X,F6.3"),
        (5, "Rjb", False, "1X,F7.2"),
        (5, "h", False, "1X,F5.2"),
        (4, "Rrup", False, "1X,F7.2"),
        f_ff,
        (5, "Rps", False, "1X,F7.2"),
        (5, "k0", False, "1X,F6.4"),
        (1, "numsource", False, "8X,I2"),
        (3, "S:", True, "1X,F8.2"),
    ]


RV_COLUMNS = case_columns((5, "F_FF", False, "1X,F8.3")) + [
    (1, "psa(cgs)_V76(useDK80eq2)", False, "15X,ES10.3"),
    (1, "psa(g)_V76(useDK80eq2)", False, "13X,ES10.3"),
    (1, "psv(cgs)_V76(useDK80eq2)", False, "15X,ES10.3"),
    (1, "sd(cgs)_V76(useDK80eq2)", False, "14X,ES10.3"),
    (1, "gmim_V76(useDK80eq2)(g)", False, "11X,ES13.6"),
    (1, "gmim_V76(useDK80eq2)(cgs)", False, "13X,ES13.6"),
    (1, "fa:", True, "1X,F7.3"),
    (1, "fb:", True, "1X,F7.3"),
    (1, "DurSource:", True, "5X,ES10.3"),
    (1, "DurPath:", True, "3X,ES10.3"),
    (1, "DurEx:", True, "1X,ES10.3"),
    (1, "DurRMS:", True, "2X,ES10.3"),
    (1, "DurRMS/DurEx", False, "1X,ES12.5"),
    (6, "T/DurEx", False, "1X,ES12.5"),
    (7, "DurOsc", False, "1X,ES12.5"),
    (1, "DurOsc/DurEx", False, "1X,ES12.5"),
    (4, "avib_used", False, "1X,ES12.5"),
    (4, "avib_qv84", False, "1X,ES12.5"),
    (4, "avib_lp99", False, "1X,ES12.5"),
    (6, "y_rms", False, "1X,ES10.3"),
    (1, "log(psa_V76(useDK80eq2)(cgs))", False, "20X,ES10.3"),
    (1, "log(psa_V76(useDK80eq2)(g))", False, "18X,ES10.3"),
    (1, "na_V76(useDK80eq2)", False, "13X,I6"),
    (7, "anz", False, "1X,F9.2"),
    (7, "amom0", False, "1X,ES11.4"),
    (7, "amom1", False, "1X,ES11.4"),
    (7, "amom2", False, "1X,ES11.4"),
    (7, "amom4", False, "1X,ES11.4"),
    (4, "dk-delta", False, "1X,ES11.4"),
    (1, "R2PF:V76(useDK80eq2)", False, "16X,F5.2"),
    (1, "slope(power_of_rps_in_gsprd)", False, "19X,ES10.3"),
    (6, "gsprd", False, "1X,ES10.3"),
    (1, "R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)", False, "50X,ES10.3"),
    (8, "Q", False, "1X,F8.2"),
]
RV_SHORT = list(range(12)) + [16, 17]

TD_COLUMNS = case_columns((4, "F_FF", False, "1X,F7.2")) + [
    (1, "psa(cgs):", True, "4X,ES10.3"),
    (1, "psa(g):", True, "2X,ES10.3"),
    (1, "psv(cgs):", True, "4X,ES10.3"),
    (1, "sd(cgs):", True, "3X,ES10.3"),
    (1, "fa:", True, "1X,F7.3"),
    (1, "fb:", True, "1X,F7.3"),
    (1, "Arias(cgs):", True, "6X,ES10.3"),
    (1, "dur_75_05:", True, "5X,ES10.3"),
    (1, "dur_95_05:", True, "5X,ES10.3"),
    (1, "psagm(cgs):", True, "6X,ES10.3"),
    (1, "psagm(g):", True, "4X,ES10.3"),
    (1, "psvgm(cgs):", True, "6X,ES10.3"),
    (1, "sdgm(cgs):", True, "5X,ES10.3"),
    (1, "Ariasgm(cgs):", True, "8X,ES10.3"),
    (1, "dur_75_05gm:", True, "7X,ES10.3"),
    (1, "dur_95_05gm:", True, "7X,ES10.3"),
    (1, "sd_am_sdev:", True, "6X,ES10.3"),
    (1, "sd_gm_fctr:", True, "6X,ES10.3"),
    (1, "log(psa(cgs))", False, "4X,ES10.3"),
    (1, "log(psa(g))", False, "2X,ES10.3"),
    (1, "DurSource", False, "3X,F7.3"),
    (1, "DurPath", False, "1X,F7.3"),
    (3, "DurEx", False, "1X,F7.3"),
    (6, "gmim(g)", False, "1X,ES13.6"),
    (3, "gmim(cgs)", False, "2X,ES13.6"),
    (8, "Q", False, "1X,F8.2"),
]
TD_SHORT_TAIL = [
    (2, "gmim_dk80(g)", False, "1X,ES13.6"),
    (1, "gmim_dk80(cgs)", False, "2X,ES13.6"),
]

QDRAW_SAMPLE = (1, "sample", False, "2X,I5")
QDRAW_Q_COLUMNS = [
    (9, "Q0", False, "1X,ES10.3"),
    (6, "eta_a", False, "1X,ES10.3"),
    (6, "eta_b", False, "1X,ES10.3"),
    (6, "eta_g", False, "1X,ES10.3"),
    (8, "c_q", False, "1X,ES10.3"),
]

FAS_LABELS = [
    (6, "f:", True), (6, "T:", True), (6, "M", False), (6, "Rjb", False), (5, "h", False),
    (5, "Rrup", False), (4, "F_FF", False), (6, "Rps", False), (5, "k0", False),
    (1, "numsource", False), (7, "S:", True), (1, "fds(cm-s):", True), (1, "fas(cm/s):", True),
    (1, "fas(g-s):", True), (7, "gsprd", False), (11, "Q", False), (3, "gsprd*Qop", False),
]
FAS_LINE = ("1X,ES11.4, 1X,ES11.4, 1X,F6.3, 1X,F8.3, 1X,F5.2, 1X,F8.3, 1X,F7.2, 1X,F8.3, "
            "1X,F6.4, 8X,I2, 1X,ES12.5, 1X,ES14.7, 1X,ES14.7, 1X,ES13.6, 1X,ES11.4, 1X,ES11.4, "
            "1X,ES11.4")

COMPARE_LABELS = [
    (2, "damp"), (10, "per"), (9, "freq"), (4, "m"), (2, "Rjb_f1"), (2, "Rjb_f2"), (4, "h_f1"),
    (4, "h_f2"), (1, "Rrup_f1"), (1, "Rrup_f2"), (2, "FFF_f1"), (2, "FFF_f2"), (2, "Rps_f1"),
    (2, "Rps_f2"), (1, "k0_f1"), (1, "k0_f2"), (1, "numsrc_f1"), (1, "numsrc_f2"),
    (2, "stress_f1"), (2, "stress_f2"), (9, "y_f1"), (9, "y_f2"), (6, "f1/f2"), (6, "f2/f1"),
    (2, "(f1/f2)^2"), (2, "(f2/f1)^2"),
]
COMPARE_LINE = ("1X,F5.3, 1X,ES12.5, 1X,ES12.5, 1X,F4.2, 10(1X,F7.2), 1X,F5.3, 1X,F5.3, 8X,I2, "
                "8X,I2, 4X,F7.2, 4X,F7.2, 1X,ES12.5, 1X,ES12.5, 4(2X,F9.4)")

SITE_LABELS = [(11, "f"), (8, "logf"), (9, "amp"), (1, "amp-modified")]
SITE_LINE = "1X,ES11.4, 1X,ES11.4, 1X,ES11.4, 2X,ES11.4"


def column_fields(columns, period_index=None):
    """Fields of (label blanks, label, tagged, 'nX,D') columns. With period_index, the columns
    labelled T: and F: take ES11.4 when the value of that column is negative."""
    fields = []
    for blanks, label, tagged, form in columns:
        (nx, desc), = parse_list(form)
        alt = None
        if period_index is not None and label in ("T:", "F:"):
            alt = "ES11.4"
        fields.append(Field(nx, desc, label=label, tagged=tagged, label_blanks=blanks, alt=alt,
                            sign_of=period_index if alt else None))
    return fields


def plain_fields(form, labels):
    pairs = parse_list(form)
    assert len(pairs) == len(labels), (form, labels)
    out = []
    for (nx, desc), lab in zip(pairs, labels):
        blanks, label = lab[0], lab[1]
        tagged = lab[2] if len(lab) > 2 else False
        out.append(Field(nx, desc, label=label, tagged=tagged, label_blanks=blanks))
    return out


# Head lines. ("text", regex) matches a whole line; ("numbers", prefix, form, suffix regex)
# is a fixed text followed by fields rendered by gfortran (and an optional fixed tail);
# ("either", [...]) takes the first alternative whose fixed text fits; ("labels",) is the
# heading of the data fields.
DEPTH_TERM_LINE = ("either", [
    ("text", r"! No Rjb to Rrup conversion"),
    ("text", r"! Use CY14 Ztor as h4rjb2rrup in Rjb to Rrup conversion"),
    ("numbers", "! Parameters for Rjb2Rrup conversion: m1, h1, c1, c2, c3, m2, h2 = ",
     "7(1X,ES10.3)", ""),
])
LABELS = ("labels",)


def rv_layout(short, qdraw=False):
    cols = [RV_COLUMNS[i] for i in RV_SHORT] if short else list(RV_COLUMNS)
    lead = [QDRAW_SAMPLE] if qdraw else []
    tail = QDRAW_Q_COLUMNS if (qdraw and short) else []
    fields = column_fields(lead + cols + tail, period_index=len(lead) + 1)
    return {"head": [("text", r" Parameter file: .*"), DEPTH_TERM_LINE, LABELS], "fields": fields}


def td_layout(short):
    cols = TD_COLUMNS[:12] + TD_SHORT_TAIL if short else list(TD_COLUMNS)
    return {"head": [("text", r" Parameter file: .*"), DEPTH_TERM_LINE, LABELS],
            "fields": column_fields(cols, period_index=1)}


RULES = r"(; linear f, linear A|; linear f, log A|; log f, linear A|; log f, log A)"

LAYOUTS = {
    "peaksweep_long": rv_layout(False),
    "peaksweep_short": rv_layout(True),
    "qdraw_long": rv_layout(False, qdraw=True),
    "qdraw_short": rv_layout(True, qdraw=True),
    "tracesweep_long": td_layout(False),
    "tracesweep_short": td_layout(True),
    "specsweep": {"head": [("text", r"! Parameter file: .*"), DEPTH_TERM_LINE, LABELS],
                  "fields": plain_fields(FAS_LINE, FAS_LABELS)},
    "sweepcompare": {"head": [("text", r"   Input file 1 = .*"), ("text", r"   Input file 2 = .*"),
                              LABELS],
                     "fields": plain_fields(COMPARE_LINE, COMPARE_LABELS)},
    "sitecurve": {"head": [("text", r"! Interpolating crustal amps file: .*"),
                           ("numbers", "! vel, dens for input amps = ", "1X,F4.2, 1X,F4.2", ""),
                           ("numbers", "! vel, dens for modified amps = ", "1X,F4.2, 1X,F4.2",
                            ""),
                           ("numbers", "!  interp_type = ", "1X,I1", RULES),
                           ("numbers", "! namps_in, namps_out = ", "1X,I4, 1X,I4", ""),
                           LABELS],
                  "fields": plain_fields(SITE_LINE, SITE_LABELS)},
}


# ---------------------------------------------------------------------------------------------
# Reading a value field back as a number

def read_number(text, desc):
    """The value a field shows, or None when it shows none (asterisks, garbage)."""
    s = text.strip()
    if not s or set(s) == {"*"}:
        return None
    try:
        if desc.kind == "I":
            if not re.fullmatch(r"-?\d+", s):
                return None
            return int(s)
        if s in ("Infinity", "+Infinity", "-Infinity", "Inf", "+Inf", "-Inf", "NaN"):
            return float(s.replace("Infinity", "inf"))
        # A three-digit exponent drops the E: 1.000-100.
        m = re.fullmatch(r"([+-]?\d*\.\d*)([+-]\d{3})", s)
        if m:
            s = m.group(1) + "E" + m.group(2)
        if not re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)(E[+-]\d+)?", s):
            return None
        return float(s)
    except ValueError:
        return None


# ---------------------------------------------------------------------------------------------
# The oracle: one write statement per value field

class Oracle:
    def __init__(self, exe):
        self.exe = exe
        self.items = []  # (descriptor text, value)

    def add(self, desc, value):
        self.items.append((desc, value))
        return len(self.items) - 1

    def run(self):
        if not self.items:
            return []
        with tempfile.TemporaryDirectory(prefix="tremo_layout_") as tmp:
            path = os.path.join(tmp, "writes.txt")
            with open(path, "w") as f:
                for desc, value in self.items:
                    f.write("(" + desc.text + ")\n")
                    if desc.kind == "I":
                        f.write("3 1\ni %d\n" % value)
                    else:
                        bits = struct.unpack("<q", struct.pack("<d", value))[0]
                        f.write("2 1\nd %d\n" % bits)
            res = subprocess.run([self.exe, path], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        if res.returncode != 0:
            raise RuntimeError("the reference writer failed: " +
                               res.stderr.decode(errors="replace"))
        out = res.stdout.decode()
        texts = out.split("@@\n")[1:]
        if len(texts) != len(self.items):
            raise RuntimeError("the reference writer gave %d texts for %d writes"
                               % (len(texts), len(self.items)))
        return [t[:-1] if t.endswith("\n") else t for t in texts]


# ---------------------------------------------------------------------------------------------
# Checking

class Checker:
    def __init__(self, oracle, layout_name):
        self.oracle = oracle
        self.layout_name = layout_name
        self.problems = []
        self.pending = []  # (oracle index, line number, where, text shown)
        self.fields = 0
        self.asterisks = 0

    def problem(self, lineno, where, message):
        self.problems.append("line %d, %s: %s" % (lineno, where, message))

    def value_field(self, lineno, where, text, desc, may_overflow=True):
        """Queues a value field for re-rendering; returns the number read (or None).

        A field of asterisks is Fortran's rendering of a value too wide for it. It is taken as
        such in F and I fields and in ES fields too narrow for a negative value (w < d + 7),
        except where the layout switches to a narrower descriptor so that every value fits."""
        self.fields += 1
        if text and set(text) == {"*"} and len(text) == desc.w and may_overflow and (
                desc.kind != "ES" or desc.w < desc.d + 7):
            self.asterisks += 1
            return None
        value = read_number(text, desc)
        if value is None:
            self.problem(lineno, where, "'%s' is not a %s value" % (text, desc.text))
            return None
        self.pending.append((self.oracle.add(desc, value), lineno, where, text))
        return value

    def blank(self, lineno, where, text):
        if text.strip(" "):
            self.problem(lineno, where, "'%s' where blanks belong" % text)

    def data_line(self, lineno, line, fields):
        total = sum(f.width for f in fields)
        if len(line) != total:
            self.problem(lineno, "whole line", "%d characters, the layout has %d"
                         % (len(line), total))
        pos = 0
        cut = []
        for f in fields:
            cut.append((line[pos:pos + f.blanks], line[pos + f.blanks:pos + f.width]))
            pos += f.width
        values = []
        for k, (f, (gap, text)) in enumerate(zip(fields, cut)):
            where = "field %d (%s)" % (k + 1, f.label or f.desc.text)
            self.blank(lineno, where + " blanks", gap)
            desc = f.desc
            if f.alt is not None:
                period = read_number(cut[f.sign_of][1], fields[f.sign_of].desc)
                if period is None:
                    period = read_number(cut[f.sign_of][1], fields[f.sign_of].alt)
                if period is not None and period < 0:
                    desc = f.alt
            values.append(self.value_field(lineno, where, text, desc,
                                           may_overflow=f.alt is None))
        return values

    def label_line(self, lineno, line, fields):
        """The heading: each label after its blanks, the tagged ones followed by one tag of four
        characters (the same tag throughout), and nothing else."""
        parts = []
        tag_seen = False
        for f in fields:
            if f.label is None:
                continue
            parts.append(" {%d}%s" % (f.label_blanks, re.escape(f.label)))
            if f.tagged:
                parts.append("(?P=tag)" if tag_seen else "(?P<tag>.{4})")
                tag_seen = True
        if re.fullmatch("".join(parts), line):
            return
        # Find the first label that differs, for the report.
        pos = 0
        for k, f in enumerate(fields):
            want = " " * f.label_blanks + f.label
            got = line[pos:pos + len(want)]
            if got != want:
                self.problem(lineno, "heading %d (%s)" % (k + 1, f.label),
                             "'%s' where '%s' belongs" % (got, want))
                return
            pos += len(want) + (4 if f.tagged else 0)
        self.problem(lineno, "heading", "'%s' after the last label, or the tags differ"
                     % line[pos:])

    def numbers_line(self, lineno, line, prefix, form, suffix):
        if not line.startswith(prefix):
            self.problem(lineno, "head", "'%s' does not begin with '%s'" % (line, prefix))
            return
        pos = len(prefix)
        for k, (nx, d) in enumerate(parse_list(form)):
            desc = Desc(d)
            where = "head value %d" % (k + 1)
            self.blank(lineno, where + " blanks", line[pos:pos + nx])
            self.value_field(lineno, where, line[pos + nx:pos + nx + desc.w], desc)
            pos += nx + desc.w
        if not re.fullmatch(suffix, line[pos:]):
            self.problem(lineno, "head", "'%s' after the values" % line[pos:])

    def head_line(self, lineno, line, form, fields):
        kind = form[0]
        if kind == "text":
            if not re.fullmatch(form[1], line):
                self.problem(lineno, "head", "'%s' is not of the form '%s'" % (line, form[1]))
        elif kind == "numbers":
            self.numbers_line(lineno, line, form[1], form[2], form[3])
        elif kind == "labels":
            self.label_line(lineno, line, fields)
        elif kind == "either":
            for alt in form[1]:
                fixed = alt[1] if alt[0] == "numbers" else None
                if alt[0] == "text" and re.fullmatch(alt[1], line):
                    return
                if fixed is not None and line.startswith(fixed):
                    self.head_line(lineno, line, alt, fields)
                    return
            self.problem(lineno, "head", "'%s' is none of the forms of this line" % line)

    def finish(self):
        texts = self.oracle.run()
        for index, lineno, where, shown in self.pending:
            want = texts[index]
            if want != shown:
                self.problem(lineno, where, "'%s', gfortran writes '%s'" % (shown, want))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--oracle", required=True, help="the reference writer (fmt_oracle)")
    ap.add_argument("layout", choices=sorted(LAYOUTS))
    ap.add_argument("file")
    ap.add_argument("--skip", type=int, default=None,
                    help="leave the first N lines unchecked instead of the head")
    args = ap.parse_args(argv)

    layout = LAYOUTS[args.layout]
    with open(args.file, "rb") as f:
        raw = f.read()
    text = raw.decode("ascii", errors="replace")
    lines = text.split("\n")
    checker = Checker(Oracle(args.oracle), args.layout)
    if lines and lines[-1] == "":
        lines.pop()
    else:
        checker.problem(len(lines), "line end", "the file does not end with a line end")
    head = layout["head"]
    first_data = args.skip if args.skip is not None else len(head)
    if len(lines) < first_data:
        checker.problem(len(lines), "file", "%d lines, the head alone has %d"
                        % (len(lines), first_data))
    data_lines = 0
    for i, line in enumerate(lines):
        lineno = i + 1
        if line.endswith("\r"):
            checker.problem(lineno, "line end", "a carriage return")
            line = line[:-1]
        if i < first_data:
            if args.skip is None:
                checker.head_line(lineno, line, head[i], layout["fields"])
            continue
        checker.data_line(lineno, line, layout["fields"])
        data_lines += 1
    if data_lines == 0:
        checker.problem(len(lines), "file", "no data lines")
    try:
        checker.finish()
    except (OSError, RuntimeError) as e:
        print("oracle: %s" % e)
        return 2
    for p in checker.problems:
        print(p)
    print("%s: %d lines, %d fields (%d of asterisks), %d mismatches"
          % (args.layout, len(lines), checker.fields, checker.asterisks,
             len(checker.problems)))
    return 0 if not checker.problems else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
