import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBackend } from '../test/fake-backend'
import { resetStores } from '../test/stores'
import { dirView } from '../test/wire-records'
import { ExplorerStore } from './explorer-store'
import { FileActionsStore, outermostTargets } from './file-actions-store'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

beforeEach(resetStores)

const target = (path: string, size = 1) => ({ path, size, directory: false })

describe('outermostTargets', () => {
  it('keeps each path once and drops what lies inside another, by whole names only', () => {
    expect(
      outermostTargets([target('/r/a'), target('/r/a/b'), target('/r/ab'), target('/r/a'), target('C:\\x'), target('C:\\x\\y')]).map(
        (t) => t.path,
      ),
    ).toEqual(['/r/a', '/r/ab', 'C:\\x'])
  })
})

describe('a move to the Trash and its Undo', () => {
  it('shrinks the root as the backend answers, offers Undo for what moved only, and lists what failed', async () => {
    const root = (size: number) => dirView('r', size, { files: 2, subdirs: 0 })
    const { calls } = fakeBackend({
      changes_allowed: () => true,
      move_to_trash: () => ({
        entries: [
          { path: '/r/a', done: true, error: null },
          { path: '/r/b', done: false, error: 'Permission denied' },
        ],
        root: root(5),
      }),
      restore_from_trash: () => ({ entries: [{ path: '/r/a', done: true, error: null }], root: root(15) }),
    })
    ExplorerStore.getState().installScannedRoot(root(15), '/r')
    const store = FileActionsStore.getState()
    await store.loadAllowed()
    store.requestRemoval('trash', [target('/r/a', 10), target('/r/b', 5)])
    await FileActionsStore.getState().confirmRemoval()

    expect(ExplorerStore.getState().root.size).toBe(5)
    const notice = FileActionsStore.getState().notice!
    expect(notice.text).toBe('Moved to the Trash: 1 item (10 B)')
    expect(notice.failures).toEqual([{ path: '/r/b', error: 'Permission denied' }])
    expect(notice.undo?.map((r) => r.path)).toEqual(['/r/a'])

    await FileActionsStore.getState().undo()
    expect(calls.at(-1)).toEqual(['restore_from_trash', { paths: ['/r/a'] }])
    expect(ExplorerStore.getState().root.size).toBe(15)
    expect(FileActionsStore.getState().notice?.text).toBe('Restored: 1 item')
  })

  it('asks nothing and sends nothing where the backend does not allow changes', async () => {
    const { calls } = fakeBackend({ changes_allowed: () => false })
    await FileActionsStore.getState().loadAllowed()
    FileActionsStore.getState().requestRemoval('delete', [target('/r/a')])
    expect(FileActionsStore.getState().pending).toBeNull()
    expect(calls.map(([name]) => name)).toEqual(['changes_allowed'])
  })
})
