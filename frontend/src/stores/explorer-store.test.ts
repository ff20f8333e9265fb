import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invokeCommand } from '../bridge/invoke'
import type { DirListing, DirView, FileView } from '../bridge/wire'
import { deferred } from '../test/deferred'
import { listedErrors, resetStores } from '../test/stores'
import { ErrorStore } from './error-store'
import { ExplorerStore, findInPages, listWithTreeComparison, loadPage } from './explorer-store'
import { entryAt } from '../model/paged-children'
import { SortStore } from './sort-store'
import { TreeViewStore } from './tree-view-store'
import { ChangedOnlyStore } from './changed-only-store'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))
const invoke = vi.mocked(invokeCommand)

const at = (secs: number) => ({ secs_since_epoch: secs, nanos_since_epoch: 999 })

function dirView(name: string, size: number, diff?: DirView['meta']['diff']): DirView {
  return {
    meta: { size, num_files: 2, num_subdir: 1, ...(diff !== undefined && { diff }), created: at(10), modified: at(20) },
    name,
    id: `${name}-id`,
  }
}

function fileView(name: string, size: number, diff?: FileView['meta']['diff']): FileView {
  return { meta: { size, ...(diff !== undefined && { diff }), created: at(30), modified: at(40) }, name, id: `${name}-id` }
}

function installRoot(path = '/srv/data') {
  ExplorerStore.getState().installScannedRoot(dirView('data', 300), path)
  return ExplorerStore.getState().root
}

beforeEach(() => {
  resetStores()
  invoke.mockReset()
})

describe('installScannedRoot', () => {
  it('starts a new tree afresh: everything closed, nothing selected, the top bar counts of its root', () => {
    installRoot('/srv/data')
    ExplorerStore.getState().setHoveredPath('/srv/data/old')
    ExplorerStore.getState().setHoveredCounts(7, 70)
    TreeViewStore.getState().setOpenIds(() => new Set(['data-id']))
    TreeViewStore.getState().setSelection({ id: 'data-id', index: 0 })

    // The same folder scanned again has the same ids: it still starts closed.
    installRoot('/srv/data')
    expect(TreeViewStore.getState().openIds.size).toBe(0)
    expect(TreeViewStore.getState().selection).toBeNull()
    expect(ExplorerStore.getState().hoveredPath).toBe('data')
    expect(ExplorerStore.getState().hoveredCounts).toEqual({ numsubdir: 1, numsubfiles: 2 })
  })

  it('installs one record as both the root and the details entry, named in the top bar', () => {
    const root = installRoot('/srv/data')
    const state = ExplorerStore.getState()
    expect(state.selectedEntry).toBe(root)
    expect(state.hoveredPath).toBe('data')
    expect(root).toEqual({
      id: 'data-id',
      name: 'data',
      path: '/srv/data',
      size: 300,
      directory: true,
      children: [],
      numsubdir: 1,
      numsubfiles: 2,
    })
  })
})

describe('loadChildren', () => {
  it("sends the tree's comparison, whatever the home page chooses meanwhile, and maps the listing, directories first", async () => {
    const root = installRoot('/srv/data')
    ExplorerStore.setState({ treeComparison: { compared: true, stem: 'R_202501051507_300' } })
    const listing: DirListing = {
      subdirviews: [
        dirView('[deleted folder]', 90, {
          new_dir_flag: false,
          deleted_dir_flag: true,
          previous_size: 0,
          prev_num_files: 0,
          prev_num_subdir: 0,
        }),
      ],
      files: [fileView('a.txt', 100, { new_file_flag: true, deleted_file_flag: false, previous_size: 0 })],
    }
    const answer = deferred<DirListing>()
    invoke.mockReturnValueOnce(answer.promise)

    const load = ExplorerStore.getState().loadChildren(root, [])
    ExplorerStore.getState().setSnapshotFlag(false)
    ExplorerStore.getState().setComparisonStem('')
    answer.resolve(listing)
    await load

    expect(invoke).toHaveBeenCalledWith('query_new_dir_object', {
      pathList: [],
      snapshotFlag: true,
      prevSnapshotFilePath: 'R_202501051507_300',
      compact: true,
      mounts: true,
    })
    expect(ExplorerStore.getState().root.children).toEqual([
      {
        id: '[deleted folder]-id',
        name: '[deleted folder]',
        path: '/srv/data/[deleted folder]',
        size: 90,
        directory: true,
        children: [],
        numsubdir: 1,
        numsubfiles: 2,
        diff: { new_flag: false, deleted_flag: true, prevsize: 0, prevnumsubdir: 0, prevnumfiles: 0 },
        created: 10000,
        modified: 20000,
      },
      {
        id: 'a.txt-id',
        name: 'a.txt',
        path: '/srv/data/a.txt',
        size: 100,
        directory: false,
        diff: { new_flag: true, deleted_flag: false, prevsize: 0 },
        created: 30000,
        modified: 40000,
      },
    ])
  })

  it('leaves out diff when the answer has none, or null', async () => {
    const root = installRoot()
    invoke.mockResolvedValueOnce({ subdirviews: [dirView('d', 1, null)], files: [fileView('f', 1)] })
    await ExplorerStore.getState().loadChildren(root, [])
    for (const child of ExplorerStore.getState().root.children!) expect(child).not.toHaveProperty('diff')
    expect(ExplorerStore.getState().root.children![1]).not.toHaveProperty('children')
  })

  it('keeps the backend order under the default sort and sorts under any other', async () => {
    const listing = { subdirviews: [], files: [fileView('b', 1), fileView('a', 2)] }
    const root = installRoot()
    invoke.mockResolvedValue(listing)
    await ExplorerStore.getState().loadChildren(root, [])
    expect(ExplorerStore.getState().root.children!.map((c) => c.name)).toEqual(['b', 'a'])

    SortStore.getState().toggleSort('name') // name, desc
    SortStore.getState().toggleSort('name') // name, asc
    await ExplorerStore.getState().loadChildren(ExplorerStore.getState().root, [])
    expect(ExplorerStore.getState().root.children!.map((c) => c.name)).toEqual(['a', 'b'])
  })

  it('lists a failure, empties the directory and re-publishes the root', async () => {
    const root = installRoot()
    invoke.mockResolvedValueOnce({ subdirviews: [dirView('d', 1)], files: [] })
    await ExplorerStore.getState().loadChildren(root, [])
    const loaded = ExplorerStore.getState().root
    const error = { user_error_string_desc: 'x', library_generated_error_desc: 'N/A', err_code: 1 }
    invoke.mockRejectedValueOnce(error)
    vi.spyOn(console, 'error').mockImplementation(() => {})

    await ExplorerStore.getState().loadChildren(loaded, [])

    expect(listedErrors()).toEqual([error])
    expect(ExplorerStore.getState().root).not.toBe(loaded)
    expect(ExplorerStore.getState().root.children).toEqual([])
  })

  it('fills the root on screen even when the root was re-published while loading', async () => {
    const root = installRoot()
    const answer = deferred<DirListing>()
    invoke.mockReturnValueOnce(answer.promise)

    const load = ExplorerStore.getState().loadChildren(root, [])
    SortStore.getState().toggleSort('size') // re-publishes a copy of the root
    expect(ExplorerStore.getState().root).not.toBe(root)
    answer.resolve({ subdirviews: [dirView('d', 1)], files: [] })
    await load

    expect(ExplorerStore.getState().root.children!.map((c) => c.name)).toEqual(['d'])
  })
})

describe('a compared snapshot that can no longer be read', () => {
  const stem = 'R_202501051507_300'
  const change = { new_dir_flag: false, deleted_dir_flag: false, previous_size: 200, prev_num_files: 1, prev_num_subdir: 1 }

  it.each([
    ['SqliteError', { user_error_string_desc: 'N/A', library_generated_error_desc: 'unable to open database file', err_code: 2 }],
    ['FileSystemError', { user_error_string_desc: 'N/A', library_generated_error_desc: 'No such file or directory', err_code: 3 }],
  ])('after an %s, drops the comparison once, says why, and loads the directory without it', async (_, error) => {
    ExplorerStore.getState().installScannedRoot(dirView('data', 300, change), '/srv/data', { compared: true, stem })
    const root = ExplorerStore.getState().root
    invoke.mockRejectedValueOnce(error)
    invoke.mockResolvedValueOnce({ subdirviews: [dirView('d', 1)], files: [] })

    await ExplorerStore.getState().loadChildren(root, [])

    expect(invoke.mock.calls.map(([, args]) => (args as { snapshotFlag: boolean }).snapshotFlag)).toEqual([true, false])
    expect(ExplorerStore.getState().treeComparison).toEqual({ compared: false, stem: '' })
    expect(ExplorerStore.getState().root).not.toHaveProperty('diff')
    expect(ExplorerStore.getState().selectedEntry).not.toHaveProperty('diff')
    expect(ExplorerStore.getState().root.children!.map((child) => child.name)).toEqual(['d'])
    const listed = ErrorStore.getState().currentBackendErrors
    expect(listed.map((failure) => failure.error)).toEqual([error])
    expect(listed[0].about).toContain(stem)
  })

  it('is dropped just the same when the first to meet the error is a listing for another view', async () => {
    // The backend answers the error once and plain listings after it: whoever meets it must drop.
    ExplorerStore.getState().installScannedRoot(dirView('data', 300, change), '/srv/data', { compared: true, stem })
    const error = { user_error_string_desc: 'N/A', library_generated_error_desc: 'unable to open database file', err_code: 2 }
    invoke.mockRejectedValueOnce(error)
    invoke.mockResolvedValueOnce({ subdirviews: [dirView('d', 1)], files: [] })

    const listing = await listWithTreeComparison(['sub'])

    expect(listing.subdirviews.map((view) => (view as DirView).name)).toEqual(['d'])
    expect(invoke.mock.calls.map(([, args]) => (args as { snapshotFlag: boolean }).snapshotFlag)).toEqual([true, false])
    expect(ExplorerStore.getState().treeComparison).toEqual({ compared: false, stem: '' })
    expect(ExplorerStore.getState().root).not.toHaveProperty('diff')
    expect(ErrorStore.getState().currentBackendErrors[0].about).toContain(stem)
  })

  it('lists any other failure of a compared load as before and keeps the comparison', async () => {
    ExplorerStore.getState().installScannedRoot(dirView('data', 300, change), '/srv/data', { compared: true, stem })
    const error = { user_error_string_desc: 'Requested query path has word', library_generated_error_desc: 'N/A', err_code: 1 }
    invoke.mockRejectedValueOnce(error)
    vi.spyOn(console, 'error').mockImplementation(() => {})

    await ExplorerStore.getState().loadChildren(ExplorerStore.getState().root, ['x'])

    expect(invoke).toHaveBeenCalledTimes(1)
    expect(listedErrors()).toEqual([error])
    expect(ExplorerStore.getState().treeComparison).toEqual({ compared: true, stem })
  })
})

describe('a folder too large to list whole', () => {
  /** A list_page answer of files named as given, from `offset`. */
  const pageAnswer = (offset: number, names: string[], total = 6000) => ({
    folders: 0,
    files: total,
    size: 1,
    offset,
    rows: { subdirviews: [], files: names.map((name) => [name, `${name}-id`, 5, 1, 0, 2, 0, 1]) },
  })

  it('is listed by pages in the order on screen, and a page answered for an older order is dropped', async () => {
    const root = installRoot('/srv/data')
    root.numsubfiles = 6000
    invoke.mockResolvedValueOnce(pageAnswer(0, ['a', 'b']))
    await ExplorerStore.getState().loadChildren(root, [])
    expect(invoke).toHaveBeenLastCalledWith('list_page', { pathList: [], sortBy: 'size', descending: true, offset: 0, limit: 200, mounts: true })
    expect(root.children).toEqual([])
    expect(root.paged!.total).toBe(6000)
    expect(entryAt(root.paged!, 1)!.path).toBe('/srv/data/b')

    const late = deferred<unknown>()
    invoke.mockReturnValueOnce(late.promise)
    loadPage(root, 3)
    expect(invoke).toHaveBeenLastCalledWith('list_page', expect.objectContaining({ offset: 600, limit: 200 }))
    // Another sort asks the first page again, in the new order; the page still on its way is of the old one.
    invoke.mockResolvedValueOnce(pageAnswer(0, ['z'], 5999))
    SortStore.getState().toggleSort('name')
    expect(invoke).toHaveBeenLastCalledWith('list_page', expect.objectContaining({ sortBy: 'name', descending: true, offset: 0 }))
    late.resolve(pageAnswer(600, ['old']))
    await vi.waitFor(() => expect(root.paged!.total).toBe(5999))
    expect(entryAt(root.paged!, 0)!.name).toBe('z')
    expect(root.paged!.pages.has(3)).toBe(false)
  })

  describe('when compared', () => {
    const stem = 'R_202501051507_300'
    const change = { new_dir_flag: false, deleted_dir_flag: false, previous_size: 200, prev_num_files: 1, prev_num_subdir: 1 }
    const gone = ['gone', 'gone-id', 5, 1, 0, 2, 0, 1, false, true, 5]
    const comparedPage = (offset: number, files: unknown[][], total: number) => ({
      folders: 0,
      files: total,
      size: 1,
      offset,
      rows: { subdirviews: [], files },
    })
    const compareRoot = () => {
      ExplorerStore.getState().installScannedRoot(dirView('data', 300, change), '/srv/data', { compared: true, stem })
      const root = ExplorerStore.getState().root
      root.numsubfiles = 6000
      return root
    }

    // Until "Changed only" was filtered by the backend, a compared folder was listed whole.
    it('is listed by pages too, deleted records among them, with "Changed only" asked of the backend', async () => {
      const root = compareRoot()
      invoke.mockResolvedValueOnce(comparedPage(0, [gone], 6000))
      await ExplorerStore.getState().loadChildren(root, [])
      expect(invoke).toHaveBeenLastCalledWith('list_page', {
        pathList: [],
        sortBy: 'size',
        descending: true,
        offset: 0,
        limit: 200,
        snapshot: stem,
        mounts: true,
      })
      expect(invoke).not.toHaveBeenCalledWith('query_new_dir_object', expect.anything())
      expect(root.paged!.total).toBe(6000)
      expect(entryAt(root.paged!, 0)!.diff).toMatchObject({ deleted_flag: true, prevsize: 5 })

      // Switched on: the pages asked before it are of every record, so they are dropped with it.
      const late = deferred<unknown>()
      invoke.mockReturnValueOnce(late.promise)
      loadPage(root, 3)
      invoke.mockResolvedValueOnce(comparedPage(0, [gone], 12))
      ChangedOnlyStore.getState().setChangedOnly(true)
      expect(invoke).toHaveBeenLastCalledWith('list_page', expect.objectContaining({ snapshot: stem, changedOnly: true, offset: 0 }))
      late.resolve(comparedPage(600, [['same', 'same-id', 5, 1, 0, 2, 0, 1, false, false, 5]], 6000))
      await vi.waitFor(() => expect(root.paged!.total).toBe(12))
      expect(root.paged!.pages.has(3)).toBe(false)

      // Every later ask carries it: a page scrolled to, a name looked for.
      invoke.mockResolvedValueOnce({ ...comparedPage(0, [], 12), found: 0 })
      await findInPages(root, 'gone', [])
      expect(invoke).toHaveBeenLastCalledWith('list_page', expect.objectContaining({ find: 'gone', changedOnly: true }))

      // Switched off: every record again, asked without the argument.
      invoke.mockResolvedValueOnce(comparedPage(0, [gone], 6000))
      ChangedOnlyStore.getState().setChangedOnly(false)
      expect(invoke.mock.lastCall![1]).not.toHaveProperty('changedOnly')
      await vi.waitFor(() => expect(root.paged!.total).toBe(6000))
    })

    it('is asked again without the comparison once its snapshot can no longer be read', async () => {
      const root = compareRoot()
      invoke.mockResolvedValueOnce(comparedPage(0, [gone], 6000))
      await ExplorerStore.getState().loadChildren(root, [])
      const error = { user_error_string_desc: 'N/A', library_generated_error_desc: 'unable to open database file', err_code: 2 }
      invoke.mockRejectedValueOnce(error)
      // The first page again, then the page asked for, both without the snapshot.
      invoke.mockResolvedValueOnce(pageAnswer(0, ['kept'], 5999))
      invoke.mockResolvedValueOnce(pageAnswer(600, ['later'], 5999))
      loadPage(root, 3)
      await vi.waitFor(() => expect(root.paged!.total).toBe(5999))
      expect(invoke.mock.calls.slice(-2).map(([, args]) => args)).toEqual([
        expect.not.objectContaining({ snapshot: expect.anything() }),
        expect.not.objectContaining({ snapshot: expect.anything() }),
      ])
      expect(ExplorerStore.getState().treeComparison.compared).toBe(false)
      expect(entryAt(root.paged!, 0)!.name).toBe('kept')
      expect(entryAt(root.paged!, 0)!.diff).toBeUndefined()
    })

    it('is listed again with "Changed only" when a comparison is attached to the open folder', async () => {
      const root = installRoot('/srv/data')
      root.numsubfiles = 6000
      invoke.mockResolvedValueOnce(pageAnswer(0, ['a']))
      await ExplorerStore.getState().loadChildren(root, [])
      ChangedOnlyStore.getState().setChangedOnly(true)
      // No comparison: nothing to filter, nothing asked again.
      expect(invoke).toHaveBeenCalledTimes(1)

      TreeViewStore.getState().setOpenIds(() => new Set([root.id]))
      const view = { ...dirView('data', 300, change), meta: { ...dirView('data', 300, change).meta, num_files: 6000 } }
      invoke.mockResolvedValueOnce(comparedPage(0, [gone], 1))
      await ExplorerStore.getState().reinstallRoot(view, '/srv/data', { compared: true, stem })
      expect(invoke).toHaveBeenLastCalledWith('list_page', expect.objectContaining({ snapshot: stem, changedOnly: true }))
      expect(ExplorerStore.getState().root.paged!.total).toBe(1)
    })
  })

  it('finds an entry by name: its place, then its page', async () => {
    const root = installRoot('/srv/data')
    root.numsubfiles = 6000
    invoke.mockResolvedValueOnce(pageAnswer(0, ['a']))
    await ExplorerStore.getState().loadChildren(root, [])
    invoke.mockResolvedValueOnce({ ...pageAnswer(0, []), found: 4321 })
    invoke.mockResolvedValueOnce(pageAnswer(4200, Array.from({ length: 200 }, (_, at) => `n${4200 + at}`)))
    const found = await findInPages(root, 'n4321', [])
    expect(invoke).toHaveBeenCalledWith('list_page', expect.objectContaining({ find: 'n4321', limit: 0 }))
    expect(found!.name).toBe('n4321')
    expect(root.paged!.places.get('n4321-id')).toBe(4321)
  })
})
