"""What the benchmark scripts share: timing one command, the medians of
repeated runs, writing input files and building the programs they time."""

import os
import statistics
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_once(command, cwd, stdout_path):
    """Runs the command; returns (cpu seconds, wall seconds, peak KB, status).
    The peak comes from GNU time's own child: a process started straight
    from here would inherit this script's resident size as its peak."""
    peak_path = stdout_path + ".peak"
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_path] + command, cwd=cwd, stdout=out,
                                 stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = status
    with open(peak_path) as text:
        peak = int(text.read().split()[-1])
    return usage.ru_utime + usage.ru_stime, wall, peak, os.waitstatus_to_exitcode(status)


def medians(command, here, runs):
    """(cpu, wall, peak KB) medians of `runs` runs after one warm-up; a
    failing run ends the script with the tail of its output."""
    samples = []
    for round_ in range(runs + 1):
        cpu, wall, peak, status = run_once(command, here, os.path.join(here, "run.txt"))
        if status != 0:
            with open(os.path.join(here, "run.txt"), errors="replace") as text:
                sys.exit(f"failed with status {status}: {' '.join(command[:4])} ...\n{text.read()[-2000:]}")
        if round_ > 0:
            samples.append((cpu, wall, peak))
    return tuple(statistics.median(s[k] for s in samples) for k in range(3))


def alternating_medians(commands, cwd, runs):
    """Runs the commands in turn, one warm-up round and then `runs` counted
    rounds, so that a drift of the machine falls on every side alike.
    `commands` holds (command, stdout path) pairs; returns the (cpu, wall,
    peak KB) medians of each, in order. A failing run ends the script with
    the tail of its output."""
    samples = [[] for _ in commands]
    for round_ in range(runs + 1):
        for k, (command, stdout_path) in enumerate(commands):
            cpu, wall, peak, status = run_once(command, cwd, stdout_path)
            if status != 0:
                with open(stdout_path, errors="replace") as text:
                    sys.exit(f"failed with status {status}: {' '.join(command[:4])} ...\n{text.read()[-2000:]}")
            if round_ > 0:
                samples[k].append((cpu, wall, peak))
    return [tuple(statistics.median(s[k] for s in side) for k in range(3)) for side in samples]


def write(path, data):
    with open(path, "wb" if isinstance(data, bytes) else "w") as out:
        out.write(data)


def build(name, targets):
    """Builds the targets optimised, without sanitizers, in build-bench-<name>
    at the top of the tree; returns its directory of programs."""
    build_dir = os.path.join(TOP, f"build-bench-{name}")
    subprocess.run(["cmake", "-S", TOP, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DVARNEL_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", *targets, f"-j{os.cpu_count()}"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bin")
