import { describe, expect, it, vi } from 'vitest'
import type { ExplorerEntry } from './entry'
import { findEntryLoading } from './find-entry'

const file = (path: string): ExplorerEntry => ({ id: path, name: path.split('/').pop()!, path, size: 1, directory: false })
const dir = (path: string, children: ExplorerEntry[] = []): ExplorerEntry => ({
  id: path,
  name: path.split('/').pop()!,
  path,
  size: 1,
  directory: true,
  children,
})

/** A tree whose folder "/r/a" is loaded and "/r/a/b" is not; loading "/r/a/b" gives it "c.txt". */
function fixture() {
  const b = dir('/r/a/b')
  const root = dir('/r', [dir('/r/a', [b, file('/r/a/x.txt')]), file('/r/top.txt')])
  const load = vi.fn(async (directory: ExplorerEntry, _pathList: string[]) => {
    if (directory.path === '/r/a/b') directory.children = [file('/r/a/b/c.txt')]
  })
  return { root, load }
}

describe('findEntryLoading', () => {
  it.each([
    ['the root', '/r', '/r', []],
    ['a loaded file', '/r/a/x.txt', '/r/a/x.txt', ['/r', '/r/a']],
    ['a file below a folder not loaded', '/r/a/b/c.txt', '/r/a/b/c.txt', ['/r', '/r/a', '/r/a/b']],
  ])('finds %s with the folders to open', async (_, path, found, ancestors) => {
    const { root, load } = fixture()
    const result = await findEntryLoading(root, path, load)
    expect(result?.entry.path).toBe(found)
    expect(result?.ancestors.map((entry) => entry.path)).toEqual(ancestors)
  })

  it('loads only folders without children, with their path words', async () => {
    const { root, load } = fixture()
    await findEntryLoading(root, '/r/a/b/c.txt', load)
    expect(load.mock.calls.map(([directory, words]) => [directory.path, words])).toEqual([['/r/a/b', ['a', 'b']]])
  })

  it.each([
    ['a name not in the tree', '/r/a/missing'],
    ['a path through a file', '/r/top.txt/deeper'],
  ])('answers nothing for %s', async (_, path) => {
    const { root, load } = fixture()
    await expect(findEntryLoading(root, path, load)).resolves.toBeUndefined()
  })

  it('goes on through the folder where a deleted file had the same name', async () => {
    const deletedFile = { ...file('/r/same'), diff: { new_flag: false, deleted_flag: true, prevsize: 0 } }
    const root = dir('/r', [deletedFile, dir('/r/same', [file('/r/same/in.txt')])])
    const result = await findEntryLoading(root, '/r/same/in.txt', vi.fn())
    expect(result?.entry.path).toBe('/r/same/in.txt')
  })
})
