#!/usr/bin/env python3
"""Reads a time-depth file (.tdd) of a Kovalin run into a year x depth table.

A time-depth file holds three header lines (number of columns and the units,
number of rows, compartment thickness in mm) and then one line per simulated
year (or per simulated day in a daily file) with one value per compartment
row, from the highest soil surface the run reaches down to the bottom of the
profile. Rows above the surface in a year, and values that are absent, hold
-999; they are read as missing (NaN).

Standard library only. When pandas or xarray are installed, to_pandas() and
to_xarray() convert the table.

Use as a program:
    python3 tools/tdd.py FILE.tdd            # summary
    python3 tools/tdd.py --csv FILE.tdd      # the table as CSV on stdout
"""

import argparse
import math
import os
import re
import sys

MISSING = -999.0


class TimeDepth:
    """A time-depth table.

    name      -- the variable's name as in the file name (blanks removed)
    unit      -- the units text, for example "(mmol- per l)"
    colsize   -- compartment thickness (mm)
    depths    -- depth of the middle of every row (mm below the highest
                 surface the run reaches)
    rows      -- simulated year (annual file) or day (daily file) of every line
    values    -- one list per line, one float per row (NaN where missing)
    row_kind  -- "year" or "day"
    year      -- the simulated year of a daily file, None for an annual file
    """

    def __init__(self, name, unit, colsize, depths, rows, values, row_kind, year):
        self.name = name
        self.unit = unit
        self.colsize = colsize
        self.depths = depths
        self.rows = rows
        self.values = values
        self.row_kind = row_kind
        self.year = year

    def to_pandas(self):
        """The table as a pandas DataFrame (index: year or day, columns: depth in mm)."""
        import pandas as pd

        frame = pd.DataFrame(self.values, index=self.rows, columns=self.depths)
        frame.index.name = self.row_kind
        frame.columns.name = "depth_mm"
        frame.attrs["name"] = self.name
        frame.attrs["unit"] = self.unit
        return frame

    def to_xarray(self):
        """The table as an xarray DataArray with dimensions (year or day, depth_mm)."""
        import xarray as xr

        return xr.DataArray(
            self.values,
            coords={self.row_kind: self.rows, "depth_mm": self.depths},
            dims=(self.row_kind, "depth_mm"),
            name=self.name,
            attrs={"units": self.unit},
        )


def _number(token, path, line_no):
    try:
        value = float(token)
    except ValueError:
        raise ValueError(f"{path}, line {line_no}: not a number: {token!r}") from None
    if not math.isfinite(value):
        raise ValueError(f"{path}, line {line_no}: not a finite number: {token!r}")
    return value


def read_tdd(path):
    """Reads a .tdd file into a TimeDepth table."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) < 3:
        raise ValueError(f"{path}: fewer than the three header lines")
    m = re.match(r"\s*(\d+) \(ncols, no\. compartments\) UNITS=(.*)$", lines[0])
    if not m:
        raise ValueError(f"{path}, line 1: not a time-depth header: {lines[0]!r}")
    ncols, unit = int(m.group(1)), m.group(2)
    m2 = re.match(r"\s*(\d+) \(nrows, no\. (years|days)\)", lines[1])
    if not m2:
        raise ValueError(f"{path}, line 2: not a time-depth header: {lines[1]!r}")
    row_kind = "year" if m2.group(2) == "years" else "day"
    m3 = re.match(r"\s*(\S+) \(colsize", lines[2])
    if not m3:
        raise ValueError(f"{path}, line 3: not a time-depth header: {lines[2]!r}")
    colsize = _number(m3.group(1), path, 3)

    values = []
    for k, line in enumerate(lines[3:], start=4):
        tokens = line.split()
        if len(tokens) != ncols:
            raise ValueError(f"{path}, line {k}: {len(tokens)} values, the header says {ncols}")
        row = []
        for t in tokens:
            v = _number(t, path, k)
            row.append(math.nan if v == MISSING else v)
        values.append(row)

    stem = os.path.basename(path)
    if stem.endswith(".tdd"):
        stem = stem[:-4]
    year = None
    if row_kind == "day":
        m4 = re.match(r"(\d+)_(.*)$", stem)
        if m4:
            year, stem = int(m4.group(1)), m4.group(2)
    depths = [(i + 0.5) * colsize for i in range(ncols)]
    rows = list(range(1, len(values) + 1))
    return TimeDepth(stem, unit, colsize, depths, rows, values, row_kind, year)


def _format(v):
    return "NA" if math.isnan(v) else repr(v)


def write_csv(td, out):
    """Writes the table as CSV: two comment lines (name, unit), a header of
    depths in mm, then one line per year or day."""
    out.write(f"# name: {td.name}\n")
    out.write(f"# unit: {td.unit}\n")
    out.write(td.row_kind + "," + ",".join(repr(d) for d in td.depths) + "\n")
    for r, row in zip(td.rows, td.values):
        out.write(str(r) + "," + ",".join(_format(v) for v in row) + "\n")


def main(argv=None):
    p = argparse.ArgumentParser(description="Reads a time-depth file (.tdd) of a run.")
    p.add_argument("file", help="the .tdd file")
    p.add_argument("--csv", action="store_true", help="write the table as CSV to stdout")
    a = p.parse_args(argv)
    try:
        td = read_tdd(a.file)
    except (OSError, ValueError) as e:
        print(f"tdd.py: {e}", file=sys.stderr)
        return 1
    if a.csv:
        write_csv(td, sys.stdout)
        return 0
    present = [v for row in td.values for v in row if not math.isnan(v)]
    print(f"{td.name} {td.unit}")
    print(f"{len(td.rows)} {td.row_kind}s x {len(td.depths)} rows of {td.colsize:g} mm "
          f"(depth {td.depths[0]:g} to {td.depths[-1]:g} mm)")
    if present:
        print(f"values from {min(present):g} to {max(present):g}; "
              f"{sum(len(r) for r in td.values) - len(present)} missing")
    return 0


if __name__ == "__main__":
    sys.exit(main())
