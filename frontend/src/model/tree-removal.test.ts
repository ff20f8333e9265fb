import { describe, expect, it } from 'vitest'
import type { ExplorerEntry } from './entry'
import { removeFromTree, restoreIntoTree } from './tree-removal'

function file(path: string, size: number, extra: Partial<ExplorerEntry> = {}): ExplorerEntry {
  return { id: path, name: path.split('/').pop()!, path, size, directory: false, ...extra }
}

function folder(path: string, children: ExplorerEntry[] | undefined, extra: Partial<ExplorerEntry> = {}): ExplorerEntry {
  const size = (children ?? []).reduce((sum, c) => sum + c.size, 0)
  return {
    id: path,
    name: path.split('/').pop()!,
    path,
    size: extra.size ?? size,
    directory: true,
    children,
    numsubdir: (children ?? []).filter((c) => c.directory).length,
    numsubfiles: (children ?? []).filter((c) => !c.directory).length,
    ...extra,
  }
}

/** /r holds a.bin (100), docs/ (b.txt 20, deep/ not loaded, 30 bytes). */
function tree() {
  return folder('/r', [
    file('/r/a.bin', 100),
    folder('/r/docs', [file('/r/docs/b.txt', 20), folder('/r/docs/deep', [], { size: 30 })]),
  ])
}

const sizes = (root: ExplorerEntry) => {
  const out: Record<string, number> = {}
  const walk = (e: ExplorerEntry) => {
    out[e.path] = e.size
    e.children?.forEach(walk)
  }
  walk(root)
  return out
}

describe('removeFromTree and restoreIntoTree', () => {
  it('removes loaded entries, shrinks every folder above, and puts them back as they were', () => {
    const root = tree()
    const before = sizes(root)
    const removed = removeFromTree(root, [{ path: '/r/docs/b.txt', size: 20 }, { path: '/r/a.bin', size: 100 }], false)
    expect(sizes(root)).toEqual({ '/r': 30, '/r/docs': 30, '/r/docs/deep': 30 })
    expect(root.numsubfiles).toBe(0)
    expect(root.children![0].numsubfiles).toBe(0)
    restoreIntoTree(root, removed)
    expect(sizes(root)).toEqual(before)
    expect(root.numsubfiles).toBe(1)
  })

  it('shrinks the loaded folders above an entry that is not loaded itself', () => {
    const root = tree()
    removeFromTree(root, [{ path: '/r/docs/deep/x/y.iso', size: 25 }], false)
    expect(sizes(root)).toMatchObject({ '/r': 125, '/r/docs': 25, '/r/docs/deep': 5 })
  })

  it('keeps an entry the snapshot held as a deleted record, and drops a new one, when compared', () => {
    const root = folder('/r', [
      file('/r/old.bin', 70, { diff: { new_flag: false, deleted_flag: false, prevsize: 60 } }),
      file('/r/new.bin', 5, { diff: { new_flag: true, deleted_flag: false, prevsize: 0 } }),
    ])
    const removed = removeFromTree(root, [{ path: '/r/old.bin', size: 70 }, { path: '/r/new.bin', size: 5 }], true)
    expect(root.size).toBe(0)
    expect(root.children).toEqual([
      expect.objectContaining({ path: '/r/old.bin', size: 60, diff: { new_flag: false, deleted_flag: true, prevsize: 0 } }),
    ])
    restoreIntoTree(root, removed)
    expect(root.size).toBe(75)
    expect(root.children!.map((c) => [c.name, c.size, c.diff?.deleted_flag])).toEqual([
      ['old.bin', 70, false],
      ['new.bin', 5, false],
    ])
  })

  it('never removes the root and ignores paths outside the loaded tree', () => {
    const root = tree()
    removeFromTree(root, [{ path: '/r', size: 150 }], false)
    expect(root.children).toHaveLength(2)
  })
})
