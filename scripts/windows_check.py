#!/usr/bin/env python3
"""Checks ovelle.exe under Wine against the Linux build on the same files.

usage: windows_check.py OVELLE_EXE LINUX_OVELLE   (WINEPREFIX set, its wineserver running)

- the disk list names C:\\ and Z:\\ (Wine's drive of the Linux root);
- a scan of one folder gives the same tree, sizes and counts through both programs;
- the command line scans a folder named outside ASCII;
- ids of C:\\ paths equal XXH64 (seed 420) of their text, computed here with the system's
  libxxhash, apart from the program;
- a snapshot saved by ovelle.exe is named with the drive letter and read back by the Linux build;
- `ovelle.exe --serve` serves the page and answers calls.
"""

import ctypes
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

EXE, LINUX = sys.argv[1], sys.argv[2]
PREFIX = os.environ["WINEPREFIX"]
failures = []
passed = 0


def check(ok, what):
    global passed
    print(("ok   " if ok else "FAIL ") + what)
    if ok:
        passed += 1
    else:
        failures.append(what)


class Session:
    """`ovelle invoke -`: one call per line, one answer per line; events are skipped."""

    def __init__(self, command, env):
        self.p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)

    def call(self, cmd, **args):
        self.p.stdin.write((json.dumps({"cmd": cmd, "args": args}) + "\n").encode())
        self.p.stdin.flush()
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError(f"{cmd}: the session ended")
            answer = json.loads(line.decode().rstrip("\r\n"))
            if "event" not in answer:
                return answer

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=60)


def tree_of(session, root_view):
    """Every folder below the root as {relative path: (size, files, subdirs, {file: size})}."""
    out = {}

    def visit(words, view):
        listing = session.call("query_new_dir_object", pathList=words, snapshotFlag=False, prevSnapshotFilePath="")
        assert "ok" in listing, listing
        files = {f["name"]: f["meta"]["size"] for f in listing["ok"]["files"]}
        meta = view["meta"]
        out["/".join(words)] = (meta["size"], meta["num_files"], meta["num_subdir"], files)
        for d in listing["ok"]["subdirviews"]:
            visit(words + [d["name"]], d)

    visit([], root_view)
    return out


def make_tree(folder):
    os.makedirs(f"{folder}/docs/deep/deeper")
    os.makedirs(f"{folder}/empty")
    for path, size in [("a.txt", 5), ("docs/report.pdf", 12345), ("docs/deep/x.bin", 70000),
                       ("docs/deep/deeper/zero", 0), ("caf\u00e9 \u65e5\u672c.txt", 42)]:
        with open(f"{folder}/{path}", "wb") as f:
            f.write(b"x" * size)


wine_env = dict(os.environ)
local_appdata = f"{PREFIX}/drive_c/users/{os.environ.get('USER', 'root')}/AppData/Local"
work = tempfile.mkdtemp(prefix="ovelle-wincheck-")
try:
    # The disks.
    disks = subprocess.run(["wine", EXE, "invoke", "retreive_disks"], capture_output=True, env=wine_env, timeout=120)
    names = [d["name"] for d in json.loads(disks.stdout.decode())] if disks.returncode == 0 else []
    check("C:\\" in names and "Z:\\" in names, f"the disk list names C:\\ and Z:\\ ({names})")

    # One folder, two programs: under Wine through Z:, on Linux through its own path.
    folder = f"{work}/tree"
    make_tree(folder)
    win_folder = "Z:" + folder.replace("/", "\\")
    win = Session(["wine", EXE, "invoke", "-"], wine_env)
    lin = Session([LINUX, "invoke", "-"], dict(os.environ, XDG_DATA_HOME=f"{work}/linux-data"))
    win_root = win.call("disk_scan", target=win_folder, snapshotFile="", snapshotFlag=False)
    lin_root = lin.call("disk_scan", target=folder, snapshotFile="", snapshotFlag=False)
    check("ok" in win_root and "ok" in lin_root, "both programs scan the folder")
    if "ok" in win_root and "ok" in lin_root:
        win_tree, lin_tree = tree_of(win, win_root["ok"]), tree_of(lin, lin_root["ok"])
        check(win_tree == lin_tree, "the same tree, sizes and counts under Wine as on Linux")
        if win_tree != lin_tree:
            print("  wine: ", win_tree, "\n  linux:", lin_tree)
        check(win_root["ok"]["name"] == "tree", "the root is named by its last component")
    lin.close()

    # The command line with a root named outside ASCII, typed as a person types it.
    cafe = f"{work}/caf\u00e9"
    make_tree(cafe)
    typed = subprocess.run(["wine", EXE, "--json", "scan", "Z:" + cafe.replace("/", "\\")], capture_output=True,
                           env=wine_env, timeout=120)
    answer = json.loads(typed.stdout.decode() or "null") if typed.returncode == 0 else None
    check(answer is not None and answer["size"] == 82392,
          f"ovelle.exe scans Z:...\\caf\u00e9 from the command line ({typed.returncode}: {typed.stderr.decode(errors='replace').strip()})")

    # Ids of C:\ paths, against libxxhash directly.
    xxh = ctypes.CDLL("libxxhash.so.0")
    xxh.XXH64.restype = ctypes.c_uint64
    xxh.XXH64.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint64]

    def xxh64(text):
        data = text.encode()
        return xxh.XXH64(data, len(data), 420)

    c_folder = f"{PREFIX}/drive_c/ovelle-check"
    make_tree(c_folder)
    lower = win.call("disk_scan", target="c:\\ovelle-check", snapshotFile="", snapshotFlag=False)
    scanned = win.call("disk_scan", target="C:\\ovelle-check", snapshotFile="", snapshotFlag=False)
    docs = win.call("query_new_dir_object", pathList=["docs"], snapshotFlag=False, prevSnapshotFilePath="")
    ok = "ok" in scanned and "ok" in docs
    check(ok and int(scanned["ok"]["id"]) == xxh64("C:\\ovelle-check"), "the root's id is XXH64 of C:\\ovelle-check")
    if ok:
        report = next(f for f in docs["ok"]["files"] if f["name"] == "report.pdf")
        deep = next(d for d in docs["ok"]["subdirviews"] if d["name"] == "deep")
        check(int(report["id"]) == xxh64("C:\\ovelle-check\\docs\\report.pdf")
              and int(deep["id"]) == xxh64("C:\\ovelle-check\\docs\\deep"), "ids of files and folders below it too")
        check("ok" in lower and int(lower["ok"]["id"]) == xxh64("c:\\ovelle-check") != int(scanned["ok"]["id"]),
              "a scan of c:\\ovelle-check gives the ids of its own text")

    # A snapshot saved on "Windows", read back on Linux.
    saved = win.call("write_current_tree", selectedDisk="C:\\")
    win.close()
    folder_of_snapshots = f"{local_appdata}/dev.ovelle.app/tempsnapshot"
    stems = [n for n in os.listdir(folder_of_snapshots) if n.endswith(".db")] if os.path.isdir(folder_of_snapshots) else []
    check("ok" in saved and len(stems) == 1 and re.fullmatch(r"C_\d{12}_82392\.db", stems[0]) is not None,
          f"the snapshot is named with the drive letter ({stems})")
    if stems:
        linux_data = f"{work}/from-windows"
        os.makedirs(f"{linux_data}/dev.ovelle.app/tempsnapshot")
        shutil.copy(f"{folder_of_snapshots}/{stems[0]}", f"{linux_data}/dev.ovelle.app/tempsnapshot/")
        reader = Session([LINUX, "invoke", "-"], dict(os.environ, XDG_DATA_HOME=linux_data))
        listed = reader.call("get_local_snapshot_files")
        history = reader.call("get_path_historical_data", rootPath="C:\\ovelle-check",
                              absolutePath="C:\\ovelle-check\\docs\\deep\\x.bin")
        reader.close()
        check("ok" in listed and len(listed["ok"]) == 1, "the Linux build lists it")
        check("ok" in history and [p[1] for p in history["ok"]] == [70000],
              f"the Linux build reads a file's size from it by its C:\\ path ({history})")

    # The server door.
    server = subprocess.Popen(["wine", EXE, "--serve", "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=wine_env)
    try:
        url = server.stdout.readline().decode().strip()
        base, token = url.split("/?token=")
        page = urllib.request.urlopen(urllib.request.Request(base + "/"), timeout=30).read().decode()
        check("<html" in page.lower(), "the server serves the page")
        call = urllib.request.Request(base + "/ipc/retreive_disks", data=b"{}", method="POST",
                                      headers={"Content-Type": "application/json", "X-Ovelle-Token": token})
        answer = json.loads(urllib.request.urlopen(call, timeout=30).read().decode())
        check(any(d["name"] == "C:\\" for d in answer.get("ok", [])), "the server answers calls")
    except Exception as e:  # noqa: BLE001 - any failure here is the check's failure
        check(False, f"the server door ({e})")
    finally:
        server.terminate()
        server.wait(timeout=30)
finally:
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(f"{PREFIX}/drive_c/ovelle-check", ignore_errors=True)

print(f"windows_check: {passed} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
