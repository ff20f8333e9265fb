// The history actions against a fake backend: which snapshot is opened, which is the base, and
// what a save from the results names.

import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBackend } from '../test/fake-backend'
import { resetStores } from '../test/stores'
import { dirView, snapshotCommands, snapshotInfo } from '../test/wire-records'
import { ExplorerStore } from './explorer-store'
import { ShownTreeStore } from './shown-tree-store'
import { compareShownTreeWith, compareSnapshots, refOf, saveShownTree } from './tree-history'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

const snapshot = (key: number, size: number, root = '/data') => {
  const k = String(key)
  return { ...snapshotInfo('d', key, size, root), date_time: `${k.slice(0, 4)}-${k.slice(4, 6)}-${k.slice(6, 8)} ${k.slice(8, 10)}:${k.slice(10, 12)}:00` }
}
const monday = snapshot(202612140900, 100)
const tuesday = snapshot(202612150900, 300)
const compared = dirView('data', 300, { diff: { new_dir_flag: false, deleted_dir_flag: false, previous_size: 100, prev_num_files: 0, prev_num_subdir: 0 } })

function backend() {
  return fakeBackend({
    open_snapshot: () => dirView('data', 300),
    compare_current_tree: () => compared,
    where_space_went: () => ({ root: '/data', size: 300, prev_size: 100, items: [], total_items: 0, counts: { grown: 0, shrunk: 0, new: 0, deleted: 0 } }),
    write_current_tree: () => null,
    ...snapshotCommands(() => [monday, snapshot(202612161000, 300, '/other'), tuesday]),
  })
}

beforeEach(resetStores)

describe('time runs forward', () => {
  it('opens the newer of two snapshots and compares it with the older, whichever was picked first', async () => {
    for (const [first, second] of [
      [monday, tuesday],
      [tuesday, monday],
    ]) {
      const { calls } = backend()
      expect(await compareSnapshots(first, second)).toBe(true)
      expect(calls.slice(0, 2)).toEqual([
        ['open_snapshot', { snapshot: 'd_202612150900_300' }],
        ['compare_current_tree', { snapshot: 'd_202612140900_100' }],
      ])
      expect(ExplorerStore.getState().treeComparison).toEqual({ compared: true, stem: 'd_202612140900_100' })
      expect(ShownTreeStore.getState().shown).toMatchObject({ kind: 'snapshot', stem: 'd_202612150900_300', root: '/data' })
    }
  })

  it('compares an opened older snapshot with a newer one by opening the newer', async () => {
    const { calls } = backend()
    ShownTreeStore.getState().setShown({ kind: 'snapshot', root: '/data', at: new Date(2026, 11, 14, 9).getTime(), stem: 'd_202612140900_100', plainRoot: dirView('data', 100) })
    await compareShownTreeWith(refOf(tuesday))
    expect(calls.slice(0, 2)).toEqual([
      ['open_snapshot', { snapshot: 'd_202612150900_300' }],
      ['compare_current_tree', { snapshot: 'd_202612140900_100' }],
    ])
    expect(ShownTreeStore.getState().shown?.stem).toBe('d_202612150900_300')
  })

  it('compares a scan with an older snapshot in place, walking nothing', async () => {
    const { names } = backend()
    ShownTreeStore.getState().setShown({ kind: 'scan', root: '/data', at: Date.now(), stem: null, plainRoot: dirView('data', 300) })
    await compareShownTreeWith(refOf(monday))
    expect(names().filter((name) => name !== 'where_space_went')).toEqual(['compare_current_tree'])
    expect(ExplorerStore.getState().root.diff?.prevsize).toBe(100)
  })
})

it('a save from the results names the newest snapshot of its root with the root size', async () => {
  backend()
  ShownTreeStore.getState().setShown({ kind: 'scan', root: '/data', at: Date.now(), stem: null, plainRoot: dirView('data', 300) })
  await saveShownTree()
  expect(ShownTreeStore.getState().saved).toEqual({ stem: 'd_202612150900_300', dateTime: '2026-12-15 09:00:00' })
  expect(ShownTreeStore.getState().shown?.stem).toBe('d_202612150900_300')
})
