#!/usr/bin/env bash
# Checks that every script of the manifest is T-SQL: each batch (split at lines holding only
# GO, as sqlcmd does) must parse completely under sqlfluff's tsql dialect. Statements this
# sqlfluff version does not know yet are listed, with a reason, in check-tsql-gaps.txt; they
# are replaced by a neutral statement of the same shape before parsing. Anything else that
# does not parse fails the check.
# Usage: check-tsql.sh [database dir]
set -euo pipefail
dir="${1:-$(cd "$(dirname "$0")" && pwd)}"
if [ ! -f "$dir/manifest.txt" ]; then
    echo "check-tsql: $dir/manifest.txt not found" >&2
    exit 2
fi
# sqlfluff is the distribution's package; use the interpreter it was installed for.
python=/usr/bin/python3
if ! "$python" -c 'import sqlfluff' 2>/dev/null; then
    echo "check-tsql: sqlfluff is not installed (Debian package sqlfluff)" >&2
    exit 2
fi
exec "$python" - "$dir" <<'PY'
import hashlib
import multiprocessing
import os
import re
import sys
import tempfile

import sqlfluff
from sqlfluff.core import FluffConfig, Linter

root = sys.argv[1]


def load_gaps(path):
    gaps = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 3 or not parts[2].strip():
                sys.exit(f"check-tsql: {path}:{number}: expected pattern<TAB>replacement<TAB>reason")
            gaps.append([re.compile(parts[0], re.IGNORECASE | re.MULTILINE), parts[1], parts[2], 0])
    return gaps


def manifest_scripts(path):
    scripts = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line and line != "[demo]":
                scripts.append(line)
    return scripts


def batches(text):
    """Yields (first line number, batch text) as sqlcmd splits the script."""
    current, start = [], 1
    for number, line in enumerate(text.split("\n"), 1):
        if line.strip().upper() == "GO":
            if "".join(current).strip():
                yield start, "\n".join(current) + "\n"
            current, start = [], number + 1
        else:
            current.append(line)
    if "".join(current).strip():
        yield start, "\n".join(current) + "\n"


def check(job):
    script, start, batch = job
    global linter
    if linter is None:
        linter = Linter(config=FluffConfig(overrides={"dialect": "tsql"}))
    problems = []
    for violation in linter.parse_string(batch).violations:
        line = getattr(violation, "line_no", 1) or 1
        text = violation.desc() if hasattr(violation, "desc") else str(violation)
        problems.append(f"{script}:{start + line - 1}: {text}")
    return problems


linter = None
gaps = load_gaps(os.path.join(root, "check-tsql-gaps.txt"))
failures = 0
jobs = []
for script in manifest_scripts(os.path.join(root, "manifest.txt")):
    path = os.path.join(root, script)
    if not os.path.isfile(path):
        print(f"{script}: listed in the manifest but missing")
        failures += 1
        continue
    with open(path, encoding="utf-8-sig") as f:
        text = f.read().replace("\r\n", "\n")
    for start, batch in batches(text):
        for gap in gaps:
            batch, n = gap[0].subn(gap[1], batch)
            gap[3] += n
        jobs.append((script, start, batch))

# sqlfluff parses slowly. Batches that parsed before (same text after the gaps, same sqlfluff)
# are remembered in a cache outside the tree; the rest run on one worker per core, longest first.
cache_path = os.environ.get("VALTRIX_CHECK_TSQL_CACHE") or os.path.join(
    tempfile.gettempdir(), "valtrix-check-tsql.cache")


def digest(job):
    return hashlib.sha256((sqlfluff.__version__ + "\0" + job[2]).encode("utf-8")).hexdigest()


try:
    with open(cache_path, encoding="ascii") as f:
        passed = set(f.read().split())
except OSError:
    passed = set()
count = len(jobs)
jobs = [job for job in jobs if digest(job) not in passed]
jobs.sort(key=lambda job: -len(job[2]))
newly_passed = []
with multiprocessing.Pool(min(2, os.cpu_count() or 1)) as pool:
    for job, problems in zip(jobs, pool.imap(check, jobs)):
        for problem in problems:
            print(problem)
            failures += 1
        if not problems:
            newly_passed.append(digest(job))
if newly_passed:
    try:
        with open(cache_path, "a", encoding="ascii") as f:
            f.write("\n".join(newly_passed) + "\n")
    except OSError:
        pass

for gap in gaps:
    print(f"check-tsql: known gap used {gap[3]} time(s): {gap[2]}")

print(f"check-tsql: {count} batches checked ({len(jobs)} parsed, the rest known), {failures} problem(s)")
sys.exit(1 if failures else 0)
PY
