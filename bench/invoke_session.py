"""One `ovelle invoke -` session for the benchmarks that call the program as the page would.

The program is build/ovelle unless OVELLE names another.
"""
import json
import os
import subprocess
import sys
import time

program = os.environ.get("OVELLE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "ovelle"))


class Session:
    def __init__(self, data):
        env = dict(os.environ, XDG_DATA_HOME=data)
        self.proc = subprocess.Popen([program, "invoke", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env, text=True, bufsize=1)

    def call(self, cmd, **args):
        """The answer of one call and the seconds it took; events in between are passed over."""
        start = time.perf_counter()
        self.proc.stdin.write(json.dumps({"cmd": cmd, "args": args}) + "\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit(f"ovelle ended during {cmd}")
            answer = json.loads(line)
            if "ok" in answer or "err" in answer or "rejected" in answer:
                break
        seconds = time.perf_counter() - start
        if "ok" not in answer:
            sys.exit(f"{cmd} failed: {line.strip()}")
        return answer["ok"], seconds

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()
