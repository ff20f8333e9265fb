import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invokeCommand } from '../bridge/invoke'
import type { DirView } from '../bridge/wire'
import { resetStores } from '../test/stores'
import { ExplorerStore } from './explorer-store'
import { SizeBasisStore } from './size-basis-store'
import { switchSizeBasis } from './switch-size-basis'
import { TreeViewStore } from './tree-view-store'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))
const invoke = vi.mocked(invokeCommand)

const at = { secs_since_epoch: 1, nanos_since_epoch: 0 }
const root = (size: number, usage?: 'disk' | 'apparent'): DirView => ({
  meta: { size, num_files: 1, num_subdir: 0, created: at, modified: at },
  name: 'data',
  id: 'data-id',
  ...(usage && { usage }),
})

beforeEach(() => {
  resetStores()
  invoke.mockReset()
})

describe('switchSizeBasis', () => {
  it.each([
    // wanted, the backend's answer, what the page then says it shows
    ['disk', 'disk', 'disk'],
    ['disk', 'apparent', 'apparent'], // a tree opened from a snapshot without disk usage
    ['apparent', undefined, 'apparent'],
  ] as const)('asks for %s sizes and shows what the answer carries (%s)', async (wanted, answered, shown) => {
    ExplorerStore.getState().installScannedRoot(root(60_000_000), '/srv/data')
    TreeViewStore.getState().setOpenIds(() => new Set(['data-id']))
    invoke.mockImplementation(async (name) => {
      if (name === 'get_tree_root') return root(4096, answered)
      return { subdirviews: [], files: [['f', 'f-id', 4096, 1, 0, 1, 0, 1]] }
    })
    await switchSizeBasis(wanted)
    const usageArgs = wanted === 'disk' ? { usage: 'disk' } : {}
    expect(invoke).toHaveBeenCalledWith('get_tree_root', { ...usageArgs, mounts: true })
    // The open root is listed again in the same basis, keeping the page's own arguments.
    expect(invoke).toHaveBeenCalledWith('query_new_dir_object', {
      pathList: [],
      snapshotFlag: false,
      prevSnapshotFilePath: '',
      compact: true,
      ...usageArgs,
      mounts: true,
    })
    expect(ExplorerStore.getState().root.size).toBe(4096)
    expect(SizeBasisStore.getState().shown).toBe(shown)
  })

  it('only remembers the choice before anything is scanned', async () => {
    await switchSizeBasis('disk')
    expect(invoke).not.toHaveBeenCalled()
    expect(SizeBasisStore.getState().wanted).toBe('disk')
  })
})
