#!/usr/bin/env python3
"""kovalin-sweep: many runs of one scenario with variations.

  kovalin-sweep prepare BASE TABLE.csv SWEEP   one scenario folder per table row
  kovalin-sweep run SWEEP [--jobs N]           run the unfinished rows here
  kovalin-sweep submit SWEEP [--wait]          run them as a Slurm job array
  kovalin-sweep task SWEEP [--row ID]          one row (the array task's body)
  kovalin-sweep status SWEEP                   the state of every row
  kovalin-sweep gather SWEEP VAR... [--netcdf F] one table per time-depth variable

The table has one row per run and a header naming what each column varies:
  id                     row id (letters, digits, "_", "-"; the row's folder name)
  years                  number of simulated years (1..35000)
  site:slope, site:slope-bearing, site:wind-bearing, site:latitude
                         site values (degrees), given to kovalin-run
  soft:KEY               soft constant whose key text in "SoftConstants.txt" is KEY
  series:FILE:LINE:FIELD number in field FIELD (counted from 1, blank separated)
                         of line LINE of the scenario file FILE
A row stopped by a signal or a time limit goes on from its last complete year
when the sweep is run or submitted again: the next part of the row continues
the previous one from its continuation folder for the years still left (so
its last year is still one year before present, as in an uninterrupted run).

Values from the table never become part of a path outside the sweep folder
and never pass through a shell: every program is started with an argument
list.
"""

import argparse
import csv
import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

SITE_OPTIONS = {
    "slope": ("--slope", 0.0, 90.0),
    "slope-bearing": ("--slope-bearing", 0.0, 360.0),
    "wind-bearing": ("--wind-bearing", 0.0, 360.0),
    "latitude": ("--latitude", -90.0, 90.0),
}
# Options of kovalin-run that the sweep sets itself.
OWN_OPTIONS = {"--years", "--slope", "--slope-bearing", "--wind-bearing", "--latitude",
               "--soil", "--constants", "--carbon", "--mineralogy", "--check", "--help", "-h"}
ID_PATTERN = re.compile(r"[A-Za-z0-9_-]{1,64}")
STOP_PATTERN = re.compile(r"run stopped after year (\d+) of (\d+)")
MAX_YEARS = 35000
SWEEP_FILE = "sweep.json"


class SweepError(Exception):
    pass


def say(text):
    print("kovalin-sweep: " + text, file=sys.stderr, flush=True)


def printable(text):
    """Control characters of names and values are shown escaped."""
    return "".join(c if c.isprintable() else "\\x%02x" % ord(c) for c in str(text))


# ---------------------------------------------------------------- the table

def finite_number(text):
    try:
        v = float(text)
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def plain_file_name(name):
    return (name not in ("", ".", "..") and "/" not in name and "\\" not in name
            and "\0" not in name and name.isprintable())


class Table:
    """The variation table, checked: columns and rows."""

    def __init__(self, path, base, soft_keys, default_years):
        self.path = path
        self.columns = []  # (kind, detail) per column
        self.rows = []     # dicts: id, years, site {opt: value}, soft {key: text}, series [...]
        self._read(base, soft_keys, default_years)

    def fail(self, line, column, value, why):
        where = "%s: line %d" % (self.path, line)
        if column is not None:
            where += ", column %d" % column
            if column - 1 < len(self.header):
                where += " (%s)" % printable(self.header[column - 1])
        if value is not None:
            where += ", value \"%s\"" % printable(value)
        raise SweepError(where + ": " + why)

    def _read(self, base, soft_keys, default_years):
        try:
            with open(self.path, newline="", encoding="utf-8") as f:
                records = list(csv.reader(f, strict=True))
        except (OSError, UnicodeDecodeError, csv.Error) as e:
            raise SweepError("%s: cannot read the table: %s" % (self.path, e))
        self.header = []
        # Line numbers of the records (a quoted value may span lines; the
        # table has none, so record k is on line k).
        numbered = [(i + 1, r) for i, r in enumerate(records)
                    if r and any(c.strip() for c in r)]
        if not numbered:
            raise SweepError("%s: the table is empty" % self.path)
        hline, self.header = numbered[0]
        self.header = [h.strip() for h in self.header]
        seen = set()
        for c, name in enumerate(self.header, start=1):
            if name in seen:
                self.fail(hline, c, name, "the column is given twice")
            seen.add(name)
            self.columns.append(self._column(hline, c, name, base, soft_keys))
        if "id" not in seen:
            self.fail(hline, None, None, "no column \"id\"")
        if "years" not in seen and default_years is None:
            self.fail(hline, None, None, "no column \"years\" and no --years")
        ids = {}
        for line, rec in numbered[1:]:
            if len(rec) != len(self.header):
                self.fail(line, None, None, "%d values for %d columns" % (len(rec), len(self.header)))
            row = {"id": None, "years": default_years, "site": {}, "soft": {}, "series": []}
            for c, (text, (kind, detail)) in enumerate(zip(rec, self.columns), start=1):
                value = text.strip()
                if kind == "id":
                    if not ID_PATTERN.fullmatch(value):
                        self.fail(line, c, value, "a row id is 1 to 64 letters, digits, \"_\" or \"-\"")
                    if value in ids:
                        self.fail(line, c, value, "the id is also that of line %d" % ids[value])
                    ids[value] = line
                    row["id"] = value
                elif kind == "years":
                    if not re.fullmatch(r"[0-9]{1,5}", value) or not 1 <= int(value) <= MAX_YEARS:
                        self.fail(line, c, value, "the number of years is a whole number 1..%d" % MAX_YEARS)
                    row["years"] = int(value)
                else:
                    v = finite_number(value)
                    if v is None:
                        self.fail(line, c, value, "not a finite number")
                    if kind == "site":
                        opt, lo, hi = SITE_OPTIONS[detail]
                        if not lo <= v <= hi:
                            self.fail(line, c, value, "outside %g..%g" % (lo, hi))
                        row["site"][opt] = value
                    elif kind == "soft":
                        row["soft"][detail] = value
                    else:
                        row["series"].append((detail, value, line, c))
            self.rows.append(row)
        if not self.rows:
            raise SweepError("%s: the table has a header but no rows" % self.path)

    def _column(self, line, c, name, base, soft_keys):
        if name in ("id", "years"):
            return (name, None)
        kind, _, rest = name.partition(":")
        if kind == "site":
            if rest not in SITE_OPTIONS:
                self.fail(line, c, name, "site values are %s" % ", ".join(sorted(SITE_OPTIONS)))
            return ("site", rest)
        if kind == "soft":
            if rest not in soft_keys:
                self.fail(line, c, name, "not the key of a soft constant (kovalin-run "
                          "--soft-constant-keys lists them)")
            # The run takes the first line holding a key: the line written
            # for this key must not also hold another key.
            for other in soft_keys:
                if other != rest and other in rest:
                    self.fail(line, c, name, "the key also holds the key \"%s\"" % other)
            return ("soft", rest)
        if kind == "series":
            parts = rest.split(":")
            if len(parts) != 3:
                self.fail(line, c, name, "a series column is series:FILE:LINE:FIELD")
            fname, lno, fno = parts
            if not plain_file_name(fname) or fname in ("KovalinBatch.txt", "SoftConstants.txt"):
                self.fail(line, c, name, "FILE is the bare name of a file of the base folder "
                          "other than KovalinBatch.txt and SoftConstants.txt")
            p = base / fname
            if p.is_symlink() or not p.is_file():
                self.fail(line, c, name, "no regular file %s in the base folder" % fname)
            if not (lno.isdigit() and fno.isdigit() and int(lno) >= 1 and int(fno) >= 1):
                self.fail(line, c, name, "LINE and FIELD are whole numbers from 1")
            text = read_text(p).split("\n")
            lno, fno = int(lno), int(fno)
            if lno > len(text) or len(text[lno - 1].split()) < fno:
                self.fail(line, c, name, "%s has no field %d on line %d" % (fname, fno, lno))
            if finite_number(text[lno - 1].split()[fno - 1]) is None:
                self.fail(line, c, name, "field %d of line %d of %s is not a number" % (fno, lno, fname))
            return ("series", (fname, lno, fno))
        self.fail(line, c, name, "unknown column (id, years, site:NAME, soft:KEY, "
                  "series:FILE:LINE:FIELD)")


def read_text(path):
    with open(path, encoding="latin-1", newline="") as f:
        return f.read()


def write_text(path, text):
    tmp = path.with_name(path.name + ".tmp")
    with open(tmp, "w", encoding="latin-1", newline="") as f:
        f.write(text)
    os.replace(tmp, path)


def write_json(path, data):
    tmp = path.with_name(path.name + ".tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


# ------------------------------------------------------- scenario folders

def copy_files(src, dst, skip_existing=False):
    """The regular files directly in src (no folders, no links) into dst."""
    dst.mkdir(parents=True, exist_ok=True)
    for p in sorted(src.iterdir()):
        if p.is_symlink() or not p.is_file() or p.name == "Kovalin.lock":
            continue
        if skip_existing and (dst / p.name).exists():
            continue
        shutil.copy2(p, dst / p.name)


def replace_field(line, field, value):
    spans = [m.span() for m in re.finditer(r"\S+", line)]
    b, e = spans[field - 1]
    return line[:b] + value + line[e:]


def apply_row(folder, row):
    for fname, group in group_series(row["series"]).items():
        p = folder / fname
        lines = read_text(p).split("\n")
        for (lno, fno), value in group.items():
            lines[lno - 1] = replace_field(lines[lno - 1], fno, value)
        write_text(p, "\n".join(lines))
    if row["soft"]:
        p = folder / "SoftConstants.txt"
        old = read_text(p).split("\n") if p.is_file() else []
        # The run takes the first line that holds a key: the varied keys go
        # first and the lines of the base that held them are dropped.
        new = ["%s %s" % (v, k) for k, v in row["soft"].items()]
        kept = [l for l in old if not any(k in l for k in row["soft"])]
        write_text(p, "\n".join(new + kept) + ("" if kept and kept[-1] == "" else "\n"))


def group_series(series):
    out = {}
    for (fname, lno, fno), value, _, _ in series:
        out.setdefault(fname, {})[(lno, fno)] = value
    return out


def soft_constant_keys(kovalin_run):
    r = subprocess.run([str(kovalin_run), "--soft-constant-keys"], capture_output=True,
                       text=True, encoding="latin-1")
    if r.returncode != 0:
        raise SweepError("%s --soft-constant-keys failed: %s" % (kovalin_run, r.stderr.strip()))
    return [l for l in r.stdout.split("\n") if l]


def default_kovalin_run():
    return Path(__file__).resolve().parent / "kovalin-run"


def cmd_prepare(a):
    base = Path(a.base).resolve()
    sweep = Path(a.sweep).resolve()
    kovalin_run = Path(a.kovalin_run).resolve() if a.kovalin_run else default_kovalin_run()
    if not (base / "KovalinBatch.txt").is_file():
        raise SweepError("%s: no KovalinBatch.txt; the base folder is a scenario folder with a batch file" % base)
    if not os.access(kovalin_run, os.X_OK):
        raise SweepError("kovalin-run not found at %s (--kovalin-run)" % kovalin_run)
    if sweep.exists() and any(sweep.iterdir()):
        raise SweepError("%s exists and is not empty; a sweep is prepared into a new folder" % sweep)
    if sweep == base or base in sweep.parents:
        raise SweepError("the sweep folder must not lie inside the base folder")
    for arg in a.run_arg:
        if not arg.startswith("--") or arg.split("=")[0] in OWN_OPTIONS:
            raise SweepError("--run-arg \"%s\": an option of kovalin-run other than %s" %
                             (printable(arg), ", ".join(sorted(OWN_OPTIONS))))
    table = Table(Path(a.table), base, soft_constant_keys(kovalin_run), a.years)
    sweep.mkdir(parents=True, exist_ok=True)
    shutil.copy2(a.table, sweep / "table.csv")
    for row in table.rows:
        scenario = sweep / "rows" / row["id"] / "scenario"
        copy_files(base, scenario)
        apply_row(scenario, row)
    write_json(sweep / SWEEP_FILE, {
        "base": str(base),
        "kovalin_run": str(kovalin_run),
        "run_args": a.run_arg,
        "rows": [{"id": r["id"], "years": r["years"], "site": r["site"]} for r in table.rows],
    })
    print("Prepared %d rows in %s" % (len(table.rows), sweep))
    return 0


# ------------------------------------------------------------- running

class Sweep:
    def __init__(self, folder):
        self.dir = Path(folder).resolve()
        try:
            self.conf = read_json(self.dir / SWEEP_FILE)
        except (OSError, ValueError) as e:
            raise SweepError("%s is not a prepared sweep folder: %s" % (self.dir, e))
        self.rows = self.conf["rows"]
        for r in self.rows:  # the file is ours, but it names folders: check again
            if not ID_PATTERN.fullmatch(r["id"]):
                raise SweepError("%s: bad row id %s" % (self.dir / SWEEP_FILE, printable(r["id"])))

    def row(self, ident):
        for i, r in enumerate(self.rows):
            if r["id"] == ident:
                return i, r
        raise SweepError("no row %s in %s" % (printable(ident), self.dir))

    def row_dir(self, row):
        return self.dir / "rows" / row["id"]


def parts_of(rdir):
    """The finished parts of a row, in order: (folder, status)."""
    out = []
    k = 1
    while (rdir / ("part%d.json" % k)).is_file():
        out.append((rdir / ("part%d" % k), read_json(rdir / ("part%d.json" % k))))
        k += 1
    return out


def row_state(sweep, row):
    parts = parts_of(sweep.row_dir(row))
    done = sum(s["years_done"] for _, s in parts)
    if parts and parts[-1][1]["state"] == "failed":
        return "failed", done, parts
    if done >= row["years"]:
        return "done", done, parts
    return ("started" if parts else "waiting"), done, parts


class Stop:
    """Stop requests (SIGTERM, SIGINT, SIGUSR1): the runs stop after their
    year and leave their continuation set; no new part starts."""

    def __init__(self):
        self.requested = False
        self.children = set()
        self.lock = threading.Lock()

    def install(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGUSR1):
            signal.signal(sig, self.handle)

    def handle(self, signum, frame):
        with self.lock:
            first = not self.requested
            self.requested = True
            children = list(self.children)
        # A scheduler or a terminal usually signals the runs as well; a run
        # that was signalled only here gets one signal (one stops after the
        # year, a second would end the year at once).
        if first:
            for p in children:
                try:
                    p.send_signal(signal.SIGUSR1)
                except OSError:
                    pass


def run_row(sweep, row, stop, quiet=False, threads=None):
    """Runs a row's missing parts. True when the row is complete."""
    rdir = sweep.row_dir(row)
    run = sweep.conf["kovalin_run"]
    while True:
        state, done, parts = row_state(sweep, row)
        if state in ("done", "failed"):
            return state == "done"
        if stop.requested:
            return False
        k = len(parts) + 1
        folder = rdir / ("part%d" % k)
        # A part without its status was ended without a chance to stop
        # (killed): it starts again from the state before it.
        if folder.exists():
            shutil.rmtree(folder)
        if k == 1:
            copy_files(rdir / "scenario", folder)
        else:
            cont = parts[-1][0] / "continuation"
            if not (cont / "continue.rec").is_file():
                raise SweepError("row %s: part %d left no continuation set in %s" % (row["id"], k - 1, cont))
            copy_files(cont, folder)
            # The series and other files of the scenario (not carried by
            # the continuation set).
            copy_files(rdir / "scenario", folder, skip_existing=True)
        years = row["years"] - done
        argv = [run, "--quiet", "--years", str(years)]
        for opt, value in sorted(row["site"].items()):
            argv += [opt, value]
        argv += sweep.conf["run_args"]
        if threads:
            argv += ["--threads", str(threads)]
        argv += [str(folder)]
        log = rdir / ("part%d.log" % k)
        with open(log, "w") as err:
            p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=err, stderr=err)
            with stop.lock:
                stop.children.add(p)
            if stop.requested:
                p.send_signal(signal.SIGUSR1)
            rc = p.wait()
            with stop.lock:
                stop.children.discard(p)
        text = read_text(log)
        m = STOP_PATTERN.search(text)
        if rc == 0:
            status = {"state": "done", "years": years, "years_done": years}
        elif rc == 1 and m and (folder / "continuation" / "continue.rec").is_file():
            status = {"state": "stopped", "years": years, "years_done": int(m.group(1))}
        else:
            status = {"state": "failed", "years": years, "years_done": 0, "exit": rc,
                      "message": text.strip().split("\n")[-1] if text.strip() else ""}
        write_json(rdir / ("part%d.json" % k), status)
        if not quiet:
            print("row %s: part %d %s (%d of %d years)" %
                  (row["id"], k, status["state"], status["years_done"], years), flush=True)
        if status["state"] == "failed":
            say("row %s failed in part %d; see %s" % (row["id"], k, log))
            return False
        if status["state"] == "stopped" and not stop.requested and status["years_done"] == 0:
            return False


def available_cores():
    """The processors this process may run on (a batch system's share of a node)."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def cmd_run(a):
    sweep = Sweep(a.sweep)
    stop = Stop()
    stop.install()
    todo = [r for r in sweep.rows if row_state(sweep, r)[0] not in ("done", "failed")]
    cores = available_cores()
    jobs = a.jobs or cores
    # Rows that run side by side share the cores: each run's chemistry gets
    # its part of them (unless the sweep's run options set the threads), so
    # that no more threads run than there are cores.
    threads = None
    if not any(x == "--threads" or x.startswith("--threads=") for x in sweep.conf["run_args"]):
        threads = max(1, cores // max(1, min(jobs, len(todo))))
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda r: run_row(sweep, r, stop, threads=threads), todo))
    return report(sweep) if not all(results) else 0


def cmd_task(a):
    sweep = Sweep(a.sweep)
    if a.row is not None:
        _, row = sweep.row(a.row)
    else:
        t = os.environ.get("SLURM_ARRAY_TASK_ID", "")
        if not t.isdigit() or int(t) >= len(sweep.rows):
            raise SweepError("SLURM_ARRAY_TASK_ID \"%s\" does not select one of the %d rows" %
                             (printable(t), len(sweep.rows)))
        row = sweep.rows[int(t)]
    stop = Stop()
    stop.install()
    return 0 if run_row(sweep, row, stop) else 1


def cmd_submit(a):
    sweep = Sweep(a.sweep)
    todo = [i for i, r in enumerate(sweep.rows) if row_state(sweep, r)[0] not in ("done", "failed")]
    if not todo:
        print("Every row is finished; nothing to submit")
        return report(sweep)
    logs = sweep.dir / "logs"
    logs.mkdir(exist_ok=True)
    argv = ["sbatch", "--array=" + ",".join(map(str, todo)), "--job-name=kovalin-sweep",
            "--output=" + str(logs / "slurm-%A_%a.out"), "--chdir=" + str(sweep.dir),
            "--ntasks=1", "--cpus-per-task=1"]
    if a.wait:
        argv.append("--wait")
    argv += a.sbatch_arg
    argv += [str(Path(__file__).resolve()), "task", str(sweep.dir)]
    r = subprocess.run(argv)
    if r.returncode != 0:
        say("sbatch ended with status %d" % r.returncode)
        return 1
    return report(sweep) if a.wait else 0


def report(sweep):
    bad = 0
    for r in sweep.rows:
        state, done, parts = row_state(sweep, r)
        print("%-20s %-8s %6d of %6d years in %d part%s" %
              (r["id"], state, done, r["years"], len(parts), "" if len(parts) == 1 else "s"))
        bad += state != "done"
    return 0 if bad == 0 else 1


def cmd_status(a):
    return report(Sweep(a.sweep))


# ------------------------------------------------------------- gathering

def tdd_name(var):
    name = "".join(var.split())
    if name.endswith(".tdd"):
        name = name[:-4]
    if not plain_file_name(name + ".tdd"):
        raise SweepError("\"%s\" is not the name of a time-depth variable" % printable(var))
    return name + ".tdd"


def read_tdd(path, years):
    """The first `years` lines of a time-depth file: (columns, dlz, lines of
    value texts)."""
    try:
        lines = read_text(path).split("\n")
    except OSError as e:
        raise SweepError("cannot read %s: %s" % (path, e))
    try:
        ncols = int(lines[0].split()[0])
        dlz = lines[2].split()[0]
    except (IndexError, ValueError):
        raise SweepError("%s: not a time-depth file (three header lines)" % path)
    data = [l.split() for l in lines[3:] if l.strip()]
    if len(data) < years:
        raise SweepError("%s: %d year lines, %d expected" % (path, len(data), years))
    for i, d in enumerate(data[:years]):
        if len(d) != ncols:
            raise SweepError("%s: line %d holds %d values, the header says %d" % (path, i + 4, len(d), ncols))
    return ncols, dlz, data[:years]


def cmd_gather(a):
    sweep = Sweep(a.sweep)
    if not a.var and not a.netcdf:
        raise SweepError("name the variables to gather, or --netcdf FILE")
    if a.netcdf and not a.netcdf.endswith(".nc"):
        raise SweepError("--netcdf \"%s\": the name of a NetCDF file ends in \".nc\"" % printable(a.netcdf))
    out = sweep.dir / "gathered"
    out.mkdir(exist_ok=True)
    names = [tdd_name(v) for v in a.var]
    unfinished = [r["id"] for r in sweep.rows if row_state(sweep, r)[0] != "done"]
    if unfinished:
        say("rows not finished (left out): " + ", ".join(unfinished))
    if a.netcdf:
        gather_netcdf(sweep, out, Path(a.netcdf).resolve())
    for name in names:
        table = []  # (id, year, values)
        width = 0
        for r in sweep.rows:
            state, _, parts = row_state(sweep, r)
            if state != "done":
                continue
            year = 0
            for folder, status in parts:
                ncols, _, data = read_tdd(folder / name, status["years_done"])
                width = max(width, ncols)
                for d in data:
                    year += 1
                    table.append((r["id"], year, d))
        target = out / (name[:-4] + ".csv")
        tmp = target.with_name(target.name + ".tmp")
        with open(tmp, "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            # Columns are the rows of the time-depth files: the bottom of the
            # profile is always the last; rows above the surface hold -999.
            w.writerow(["id", "year"] + [str(i) for i in range(1, width + 1)])
            for ident, year, d in table:
                w.writerow([ident, year] + ["-999"] * (width - len(d)) + d)
        os.replace(tmp, target)
        print("%s: %d lines" % (target, len(table)))
    return 1 if unfinished else 0


def gather_netcdf(sweep, out, target):
    """All time-depth variables of the finished rows in one NetCDF file with
    a run dimension (kovalin-netcdf beside kovalin-run writes it)."""
    listing = []
    for r in sweep.rows:
        state, _, parts = row_state(sweep, r)
        if state == "done":
            listing += ["%s\t%d\t%s" % (r["id"], s["years_done"], folder) for folder, s in parts]
    if not listing:
        raise SweepError("no finished row to write")
    if any("\n" in l or "\r" in l for l in listing):
        raise SweepError("the sweep folder's path holds a line break; kovalin-netcdf cannot list it")
    runs = out / "runs.txt"
    write_text(runs, "\n".join(listing) + "\n")
    tool = Path(sweep.conf["kovalin_run"]).with_name("kovalin-netcdf")
    r = subprocess.run([str(tool), "--runs", str(runs), str(target)])
    if r.returncode != 0:
        raise SweepError("%s ended with status %d" % (tool, r.returncode))
    print("%s: %d rows" % (target, len({l.split("\t")[0] for l in listing})))


# ------------------------------------------------------------------ main

def main(argv):
    ap = argparse.ArgumentParser(prog="kovalin-sweep", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    p = sub.add_parser("prepare", help="one scenario folder per table row")
    p.add_argument("base", help="base scenario folder (with KovalinBatch.txt)")
    p.add_argument("table", help="CSV table of variations, one row per run")
    p.add_argument("sweep", help="new sweep folder")
    p.add_argument("--years", type=int, help="years of the rows without a years column")
    p.add_argument("--run-arg", action="append", default=[],
                   help="option given to every kovalin-run (repeat; --run-arg=--no-events)")
    p.add_argument("--kovalin-run", help="the kovalin-run to use (default: the one beside this program)")
    p.set_defaults(func=cmd_prepare)
    p = sub.add_parser("run", help="run the unfinished rows on this machine")
    p.add_argument("sweep")
    p.add_argument("--jobs", type=int, help="rows at once (default: every core the sweep may use; the rows share them)")
    p.set_defaults(func=cmd_run)
    p = sub.add_parser("submit", help="submit the unfinished rows as a Slurm job array")
    p.add_argument("sweep")
    p.add_argument("--wait", action="store_true", help="wait until the array has ended")
    p.add_argument("--sbatch-arg", action="append", default=[],
                   help="option given to sbatch (repeat; --sbatch-arg=--time=2:00:00)")
    p.set_defaults(func=cmd_submit)
    p = sub.add_parser("task", help="run one row (SLURM_ARRAY_TASK_ID selects it)")
    p.add_argument("sweep")
    p.add_argument("--row", help="row id instead of SLURM_ARRAY_TASK_ID")
    p.set_defaults(func=cmd_task)
    p = sub.add_parser("status", help="the state of every row")
    p.add_argument("sweep")
    p.set_defaults(func=cmd_status)
    p = sub.add_parser("gather", help="one table per time-depth variable")
    p.add_argument("sweep")
    p.add_argument("var", nargs="*", help="variable name or time-depth file name")
    p.add_argument("--netcdf", help="also every time-depth variable of the finished rows in one "
                   "NetCDF file (name ending in .nc) with a run dimension")
    p.set_defaults(func=cmd_gather)
    a = ap.parse_args(argv)
    try:
        return a.func(a)
    except SweepError as e:
        say(str(e))
        return 2
    except OSError as e:
        say("%s" % e)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
