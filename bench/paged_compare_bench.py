#!/usr/bin/env python3
"""list_page on a compared folder through `ovelle invoke -`: the first page of every record, then
"Changed only" switched on, off and on again, for each build given, one after the other.

    python3 bench/paged_compare_bench.py TREE FILES OVELLE...

TREE holds `flat` with FILES files named file-N.bin (as `bench/open_directory_bench.mjs --tree`
makes it). Each build scans TREE and saves a snapshot in a data folder of its own; then one file
in a thousand grows, as many are deleted and as many are new (put back at the end), and each
build scans TREE compared with its snapshot and asks the pages.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

tree, files, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
flat = os.path.join(tree, 'flat')


def session(ovelle, data):
    child = subprocess.Popen([ovelle, 'invoke', '-'], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                             env={**os.environ, 'XDG_DATA_HOME': data})

    def call(cmd, args):
        start = time.perf_counter()
        child.stdin.write(json.dumps({'cmd': cmd, 'args': args}) + '\n')
        child.stdin.flush()
        while True:
            answer = json.loads(child.stdout.readline())
            if 'event' not in answer:
                return answer, (time.perf_counter() - start) * 1000

    return child, call


homes = {}
for ovelle in builds:
    data = tempfile.mkdtemp(prefix='ovelle-paged-compare-')
    child, call = session(ovelle, data)
    call('disk_scan', {'target': tree, 'snapshotFile': '', 'snapshotFlag': False})
    call('write_current_tree', {'selectedDisk': 't'})
    homes[ovelle] = (data, call('list_snapshots', {})[0]['ok'][0]['stem'])
    child.stdin.close()
    child.wait()

put_back = []
try:
    for index in range(0, files, 1000):
        grown = os.path.join(flat, f'file-{index}.bin')
        put_back.append(('size', grown, os.path.getsize(grown)))
        os.truncate(grown, os.path.getsize(grown) + 4096)
        gone = os.path.join(flat, f'file-{index + 1}.bin')
        put_back.append(('make', gone, os.path.getsize(gone)))
        os.remove(gone)
        new = os.path.join(flat, f'new-{index}.bin')
        put_back.append(('remove', new, 0))
        open(new, 'w').close()
        os.truncate(new, 8192)
    for ovelle in builds:
        data, stem = homes[ovelle]
        child, call = session(ovelle, data)
        call('disk_scan', {'target': tree, 'snapshotFile': stem, 'snapshotFlag': True})
        ask = {'pathList': ['flat'], 'sortBy': 'size', 'descending': True, 'offset': 0, 'limit': 200, 'snapshot': stem,
               'mounts': True}
        print(ovelle)
        for name, more in [('first page, every record', {}), ('"Changed only" on', {'changedOnly': True}),
                           ('"Changed only" off', {}), ('"Changed only" on again', {'changedOnly': True})]:
            answer, ms = call('list_page', {**ask, **more})
            print(f'  {name:26s} {ms:7.0f} ms  ({answer["ok"]["files"]} files)')
        child.stdin.close()
        child.wait()
finally:
    for kind, path, size in reversed(put_back):
        if kind == 'remove':
            os.remove(path)
        else:
            if kind == 'make':
                open(path, 'w').close()
            os.truncate(path, size)
    for data, _ in homes.values():
        shutil.rmtree(data, ignore_errors=True)
    print('load average at the end: %.1f %.1f %.1f' % os.getloadavg())
