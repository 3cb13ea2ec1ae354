#!/usr/bin/env python3
"""Trims the scenario that a failed random walk wrote to the steps that still bring the same failure.

usage: scripts/walk_trim.py SCENARIO [OUTPUT] [--runner build/tests_scenarios] [--engine postgresql] [--jobs 4]

The lines that the walk wrote before its first step stay, up to "allow refusals".
A failure is the same when its message, without the scenario's line number and the screenshot, is the same, and so
are the lines of its detail (the alert read, the faults of the books) but for their numbers.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def failure_of(runner, lines, folder):
    """`runner` is the command that runs a scenario, without the scenario's path."""
    path = os.path.join(folder, f"trial-{threading.get_ident()}.scenario")
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    try:
        result = subprocess.run(runner + [path], capture_output=True, text=True, errors="replace", timeout=600)
    except subprocess.TimeoutExpired:
        return "timeout"
    if result.returncode == 0:
        return None
    return signature(result.stderr)


def signature(errors):
    """The failure's first line without its place, its screenshot or figures that change from run to run, and the
    lines that tell its detail (the alert that was read, the faults of the books) with their numbers left out: the
    same kind of failure, not another one that the same step happens to meet."""
    lines = errors.splitlines()
    for at, line in enumerate(lines):
        if re.search(r"trial-\d+\.scenario:", line):
            text = re.split(r"trial-\d+\.scenario:", line, 1)[1]
            text = re.sub(r"^\d+: ", "", text)
            text = re.sub(r"failure-\d+", "failure", text)
            for detail in lines[at + 1:]:
                if detail.startswith(("screenshot:", "the scenario that replays", "engine:")):
                    break
                text += "\n" + re.sub(r"\d+", "#", detail)
            return text
    for line in errors.splitlines():
        if "ERROR: AddressSanitizer" in line or "runtime error" in line or "did not come back" in line:
            return re.sub(r"0x[0-9a-f]+|pid \d+|==\d+==", "", line)
    return errors.strip().splitlines()[-1] if errors.strip() else "failed"


def trim(runner, opening, steps, wanted, folder, jobs):
    """Removes chunks of steps, halving them, while the failure stays; `jobs` removals are tried at once."""
    chunk = max(len(steps) // 2, 1)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        while chunk >= 1:
            start = 0
            removed = False
            while start < len(steps):
                starts = list(range(start, len(steps), chunk))[:jobs]
                candidates = [steps[:at] + steps[at + chunk:] for at in starts]
                outcomes = list(pool.map(lambda c: c and failure_of(runner, opening + c, folder) == wanted, candidates))
                if True in outcomes:
                    first = outcomes.index(True)
                    steps = candidates[first]
                    start = starts[first]
                    removed = True
                    print(f"{len(steps)} steps", file=sys.stderr)
                else:
                    start = starts[-1] + chunk
            if not removed:
                chunk //= 2
    return steps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario")
    parser.add_argument("output", nargs="?")
    parser.add_argument("--runner", default=os.path.join(ROOT, "build", "tests_scenarios"))
    parser.add_argument("--engine", help="the engine that the walk ran on, as the runner's --engine takes it")
    parser.add_argument("--jobs", type=int, default=4, help="runs at once (4 at most, as the machine is shared)")
    arguments = parser.parse_args()

    with open(arguments.scenario, encoding="utf-8") as file:
        lines = [line.rstrip("\n") for line in file if line.strip() and not line.startswith("#")]
    # The walk writes what came before it, ending with "allow refusals"; a scenario of another kind keeps its start.
    kept = lines.index("allow refusals") + 1 if "allow refusals" in lines else 1
    opening, steps = lines[:kept], lines[kept:]
    runner = [arguments.runner] + (["--engine", arguments.engine] if arguments.engine else [])
    with tempfile.TemporaryDirectory() as folder:
        wanted = failure_of(runner, opening + steps, folder)
        if wanted is None:
            sys.exit("the scenario passes: there is nothing to trim")
        print(f"the failure: {wanted}", file=sys.stderr)
        steps = trim(runner, opening, steps, wanted, folder, min(arguments.jobs, 4))
    text = "\n".join(opening + steps) + "\n"
    if arguments.output:
        with open(arguments.output, "w", encoding="utf-8") as file:
            file.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
