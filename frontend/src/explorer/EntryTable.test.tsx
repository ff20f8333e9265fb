import { act, render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { DirListing } from '../bridge/wire'
import { deferred } from '../test/deferred'
import { fakeBackend } from '../test/fake-backend'
import { withElementsHeight } from '../test/layout'
import { listedErrors, resetStores } from '../test/stores'
import { dirView, fileView } from '../test/wire-records'
import { EntryTable } from './EntryTable'
import { ExplorerStore } from '../stores/explorer-store'
import { FileActionsStore } from '../stores/file-actions-store'
import { SettingsStore } from '../stores/settings-store'
import { ShownTreeStore } from '../stores/shown-tree-store'
import { compareShownTreeWith, stopComparing } from '../stores/tree-history'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

const notFound = (word: string) => ({
  user_error_string_desc: `Requested query path has word ${word} which was not found in that directory`,
  library_generated_error_desc: 'N/A',
  err_code: 1,
})

const listings: Record<string, DirListing> = {
  '': {
    subdirviews: [dirView('docs', 300, { files: 2, subdirs: 1 }), dirView('empty', 0)],
    files: [fileView('big.iso', 500), fileView('a.txt', 10)],
  },
  docs: { subdirviews: [dirView('old', 100)], files: [fileView('b.txt', 120), fileView('c.txt', 80)] },
}

function backend(more: Record<string, DirListing> = {}) {
  const answers = { ...listings, ...more }
  return fakeBackend({
    query_new_dir_object: ({ pathList }) => {
      const key = (pathList as string[]).join('/')
      if (!(key in answers)) throw notFound((pathList as string[]).at(-1)!)
      return answers[key]
    },
    get_path_historical_data: () => [['2025-01-05', 10]],
  })
}

const queries = (calls: [string, Record<string, unknown>][]) =>
  calls.filter(([name]) => name === 'query_new_dir_object').map(([, args]) => args.pathList)

const row = (name: string) => screen.getByRole('row', { name })
const rowNames = () =>
  screen
    .getAllByRole('row')
    .filter((element) => element.hasAttribute('aria-level'))
    .map((element) => element.getAttribute('aria-label'))

function renderTable() {
  ExplorerStore.getState().installScannedRoot(dirView('srv', 910, { files: 2, subdirs: 2 }), '/srv')
  render(<EntryTable />)
  return userEvent.setup()
}

async function openRootAndDocs(user: ReturnType<typeof userEvent.setup>) {
  await user.click(row('srv'))
  await user.click(await screen.findByRole('row', { name: 'docs' }))
  await screen.findByRole('row', { name: 'b.txt' })
}

withElementsHeight(400)

beforeEach(() => {
  resetStores()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('opening directories', () => {
  it('starts with the scanned root alone, closed', () => {
    backend()
    renderTable()
    expect(rowNames()).toEqual(['srv'])
    expect(row('srv')).toHaveAttribute('aria-expanded', 'false')
  })

  it('loads the root on its first click: one query with no path words, directories then files', async () => {
    const { calls } = backend()
    const user = renderTable()
    await user.click(row('srv'))
    await screen.findByRole('row', { name: 'a.txt' })
    expect(queries(calls)).toEqual([[]])
    expect(row('srv')).toHaveAttribute('aria-expanded', 'true')
    expect(rowNames()).toEqual(['srv', 'docs', 'empty', 'big.iso', 'a.txt'])
    expect(row('docs')).toHaveAttribute('aria-level', '2')
  })

  it('asks for a subdirectory by its path words, and closes and reopens it without asking again', async () => {
    const { calls } = backend()
    const user = renderTable()
    await openRootAndDocs(user)
    expect(rowNames()).toEqual(['srv', 'docs', 'old', 'b.txt', 'c.txt', 'empty', 'big.iso', 'a.txt'])

    await user.click(row('docs'))
    expect(rowNames()).toEqual(['srv', 'docs', 'empty', 'big.iso', 'a.txt'])
    await user.click(row('docs'))
    expect(rowNames()).toContain('b.txt')
    expect(queries(calls)).toEqual([[], ['docs']])
  })

  it('opens a directory at once and fills it when its answer arrives', async () => {
    const answer = deferred<DirListing>()
    fakeBackend({ query_new_dir_object: () => answer.promise })
    const user = renderTable()
    await user.click(row('srv'))
    expect(row('srv')).toHaveAttribute('aria-expanded', 'true')
    expect(rowNames()).toEqual(['srv'])
    await act(async () => answer.resolve(listings['']))
    expect(rowNames()).toHaveLength(5)
  })

  it('asks again for an empty directory every time it is opened', async () => {
    const { calls } = backend()
    const user = renderTable()
    await user.click(row('srv'))
    await user.click(await screen.findByRole('row', { name: 'empty' }))
    await user.click(row('empty'))
    await user.click(row('empty'))
    expect(queries(calls)).toEqual([[], ['empty'], ['empty']])
  })

  it('lists a deleted folder that cannot be opened, leaves it open and empty, and asks again on reopening', async () => {
    const deleted = dirView('[deleted folder]', 40, {
      id: '-77',
      diff: { new_dir_flag: false, deleted_dir_flag: true, previous_size: 0, prev_num_files: 0, prev_num_subdir: 0 },
    })
    const { calls } = backend({ '': { ...listings[''], subdirviews: [...listings[''].subdirviews, deleted] } })
    const user = renderTable()
    await user.click(row('srv'))
    await user.click(await screen.findByRole('row', { name: '[deleted folder]' }))
    await vi.waitFor(() => expect(listedErrors()).toEqual([notFound('[deleted folder]')]))
    expect(row('[deleted folder]')).toHaveAttribute('aria-expanded', 'true')
    expect(rowNames().indexOf('[deleted folder]')).toBe(rowNames().indexOf('big.iso') - 1)

    await user.click(row('[deleted folder]'))
    await user.click(row('[deleted folder]'))
    expect(queries(calls)).toEqual([[], ['[deleted folder]'], ['[deleted folder]']])
  })

  it('shows files that share one id as separate rows', async () => {
    fakeBackend({
      query_new_dir_object: () => ({
        subdirviews: [],
        files: [fileView('caf\uFFFD-1', 2, { id: '11762314026067879614' }), fileView('caf\uFFFD-2', 1, { id: '11762314026067879614' })],
      }),
    })
    const user = renderTable()
    await user.click(row('srv'))
    await screen.findByRole('row', { name: 'caf\uFFFD-2' })
    expect(rowNames()).toEqual(['srv', 'caf\uFFFD-1', 'caf\uFFFD-2'])

    // The keyboard walks through them one by one.
    await user.click(row('caf\uFFFD-1'))
    await user.keyboard('{ArrowDown}{Enter}')
    expect(ExplorerStore.getState().selectedEntry.name).toBe('caf\uFFFD-2')
    await user.keyboard('{ArrowUp}{ArrowUp}{Enter}')
    expect(ExplorerStore.getState().selectedEntry.name).toBe('srv')
  })
})

describe('clicking a row', () => {
  it('shows a file in the details panel, asks its history, selects it, and never asks for children', async () => {
    const { calls } = backend()
    SettingsStore.getState().setShowHistory(true)
    const user = renderTable()
    await user.click(row('srv'))
    await user.click(await screen.findByRole('row', { name: 'a.txt' }))

    expect(ExplorerStore.getState().selectedEntry.path).toBe('/srv/a.txt')
    expect(calls.at(-1)).toEqual(['get_path_historical_data', { rootPath: '/srv', absolutePath: '/srv/a.txt' }])
    expect(queries(calls)).toEqual([[]])
    expect(row('a.txt')).toHaveAttribute('aria-selected', 'true')
    expect(row('srv')).toHaveAttribute('aria-selected', 'false')
  })

  it('shows a directory in the details panel on closing it too', async () => {
    backend()
    const user = renderTable()
    await openRootAndDocs(user)
    await user.click(row('b.txt'))
    await user.click(row('docs'))
    expect(ExplorerStore.getState().selectedEntry.name).toBe('docs')
  })
})

describe('hovering a row', () => {
  it('shows its path and counts in the top bar, and leaving it changes nothing', async () => {
    backend()
    const user = renderTable()
    await user.click(row('srv'))
    await user.hover(await screen.findByRole('row', { name: 'docs' }))
    expect(ExplorerStore.getState()).toMatchObject({ hoveredPath: '/srv/docs', hoveredCounts: { numsubdir: 1, numsubfiles: 2 } })

    await user.hover(row('a.txt'))
    await user.unhover(row('a.txt'))
    expect(ExplorerStore.getState().hoveredPath).toBe('/srv/a.txt')
    expect(ExplorerStore.getState().hoveredCounts).toEqual({ numsubdir: undefined, numsubfiles: undefined })
  })
})

describe('sorting', () => {
  it('re-sorts every open level and keeps open directories open and the selection', async () => {
    backend()
    const user = renderTable()
    await openRootAndDocs(user)
    await user.click(row('c.txt'))

    await user.click(screen.getByRole('button', { name: 'Name' }))
    await user.click(screen.getByRole('button', { name: 'Name' }))

    expect(screen.getByRole('columnheader', { name: 'Name' })).toHaveAttribute('aria-sort', 'ascending')
    expect(rowNames()).toEqual(['srv', 'docs', 'old', 'b.txt', 'c.txt', 'empty', 'a.txt', 'big.iso'])
    expect(row('docs')).toHaveAttribute('aria-expanded', 'true')
    expect(row('c.txt')).toHaveAttribute('aria-selected', 'true')
  })

  it('marks only the sorted column, with its direction', async () => {
    backend()
    const user = renderTable()
    const sortOf = (title: string) => screen.getByRole('columnheader', { name: new RegExp(`^${title}`) }).getAttribute('aria-sort')
    expect(['Name', 'Size', 'Prev', 'Change', 'Flag'].map(sortOf)).toEqual([null, 'descending', null, null, null])
    await user.click(screen.getByRole('button', { name: 'Change' }))
    expect(['Name', 'Size', 'Change'].map(sortOf)).toEqual([null, null, 'descending'])
    expect(screen.queryByRole('button', { name: 'Prev' })).toBeNull()
    expect(screen.queryByRole('button', { name: 'Flag' })).toBeNull()
  })
})

describe('keyboard', () => {
  it('moves the selection with the arrows, opens and closes directories, and acts as a click on Enter', async () => {
    const { calls } = backend()
    const user = renderTable()
    screen.getByRole('treegrid').focus()

    await user.keyboard('{ArrowDown}')
    expect(row('srv')).toHaveAttribute('aria-selected', 'true')
    await user.keyboard('{ArrowRight}')
    await screen.findByRole('row', { name: 'docs' })
    expect(queries(calls)).toEqual([[]])

    await user.keyboard('{ArrowDown}{ArrowRight}')
    await screen.findByRole('row', { name: 'b.txt' })
    expect(queries(calls)).toEqual([[], ['docs']])
    await user.keyboard('{ArrowLeft}')
    expect(row('docs')).toHaveAttribute('aria-expanded', 'false')
    await user.keyboard('{ArrowLeft}')
    expect(row('srv')).toHaveAttribute('aria-selected', 'true')

    await user.keyboard('{End}{Enter}')
    expect(ExplorerStore.getState().selectedEntry.name).toBe('a.txt')
    expect(screen.getByRole('treegrid')).toHaveAttribute('aria-activedescendant', row('a.txt').id)
  })
})

describe('keyboard and the details', () => {
  it('shows the entry the arrows move to and asks for its history, as a click does', async () => {
    const { calls } = backend()
    SettingsStore.setState({ ShowHistory: true })
    const user = renderTable()
    screen.getByRole('treegrid').focus()

    await user.keyboard('{ArrowDown}{ArrowRight}')
    await screen.findByRole('row', { name: 'docs' })
    await user.keyboard('{ArrowDown}')
    expect(ExplorerStore.getState().selectedEntry.name).toBe('docs')
    await user.keyboard('{ArrowUp}')
    expect(ExplorerStore.getState().selectedEntry.name).toBe('srv')

    const histories = calls.filter(([name]) => name === 'get_path_historical_data').map(([, args]) => args.absolutePath)
    expect(histories).toEqual(['/srv', '/srv/docs'])
  })
})

describe('a comparison attached or dropped in place', () => {
  const fileDiff = (previous: number) => ({ new_file_flag: false, deleted_file_flag: false, previous_size: previous })
  const dirDiff = (previous: number) => ({ new_dir_flag: false, deleted_dir_flag: false, previous_size: previous, prev_num_files: 2, prev_num_subdir: 1 })
  const compared: Record<string, DirListing> = {
    '': {
      subdirviews: [dirView('docs', 300, { files: 2, subdirs: 1, diff: dirDiff(140) }), dirView('empty', 0, { diff: dirDiff(0) })],
      files: [fileView('big.iso', 500, { diff: fileDiff(250) }), fileView('a.txt', 10, { diff: fileDiff(10) })],
    },
    docs: { subdirviews: [dirView('old', 100, { diff: dirDiff(100) })], files: [fileView('b.txt', 120, { diff: fileDiff(20) }), fileView('c.txt', 80, { diff: fileDiff(20) })] },
  }

  function comparingBackend() {
    return fakeBackend({
      query_new_dir_object: ({ pathList, snapshotFlag }) => (snapshotFlag ? compared : listings)[(pathList as string[]).join('/')],
      compare_current_tree: () => dirView('srv', 910, { files: 2, subdirs: 2, diff: dirDiff(400) }),
      where_space_went: () => ({ root: '/srv', size: 910, prev_size: 400, items: [], total_items: 0, counts: { grown: 0, shrunk: 0, new: 0, deleted: 0 } }),
      get_path_historical_data: () => [],
    })
  }
  const previousOf = (name: string) => row(name).querySelectorAll('[role="gridcell"]')[2].textContent

  it('keeps the open folders and the selection, and lists them again with and then without it', async () => {
    backend()
    const user = renderTable()
    ShownTreeStore.getState().setShown({ kind: 'scan', root: '/srv', at: Date.now(), stem: null, plainRoot: dirView('srv', 910, { files: 2, subdirs: 2 }) })
    await openRootAndDocs(user)
    await user.click(row('b.txt'))
    const before = rowNames()
    const { calls } = comparingBackend()

    await act(() => compareShownTreeWith({ stem: 's_202612140900_400', dateTime: '2026-12-14 09:00:00' }))
    expect(rowNames()).toEqual(before)
    expect(row('b.txt')).toHaveAttribute('aria-selected', 'true')
    expect(previousOf('b.txt')).not.toBe('-')
    expect(ExplorerStore.getState().selectedEntry.diff).toBeDefined()
    const relisted = queries(calls)
    expect(relisted).toEqual([[], ['docs']])

    await act(() => stopComparing())
    expect(rowNames()).toEqual(before)
    expect(row('b.txt')).toHaveAttribute('aria-selected', 'true')
    expect(previousOf('b.txt')).toBe('-')
    expect(ExplorerStore.getState().selectedEntry.diff).toBeUndefined()
  })
})

describe('acting on rows', () => {
  it('picks rows with Ctrl and Shift click, shows their total, and asks about them all on Delete', async () => {
    backend()
    FileActionsStore.setState({ allowed: true })
    const user = renderTable()
    await openRootAndDocs(user)
    await user.click(row('b.txt'))
    await user.keyboard('{Control>}')
    await user.click(row('big.iso'))
    await user.keyboard('{/Control}')
    expect(screen.getByText('2 selected · 620 B')).toBeInTheDocument()

    // From the selected row (big.iso) up to docs; what lies inside docs goes with it, once.
    await user.keyboard('{Shift>}')
    await user.click(row('docs'))
    await user.keyboard('{/Shift}')
    expect(screen.getByText('6 selected · 800 B')).toBeInTheDocument()
    await user.keyboard('{Delete}')
    expect(FileActionsStore.getState().pending).toEqual({
      kind: 'trash',
      targets: [
        { path: '/srv/docs', size: 300, directory: true },
        { path: '/srv/empty', size: 0, directory: true },
        { path: '/srv/big.iso', size: 500, directory: false },
      ],
    })

    // A plain click drops the picks; Shift+Delete asks about the selected row for good.
    FileActionsStore.getState().cancelRemoval()
    await user.click(row('a.txt'))
    expect(screen.queryByText(/selected ·/)).toBeNull()
    await user.keyboard('{Shift>}{Delete}{/Shift}')
    expect(FileActionsStore.getState().pending).toEqual({
      kind: 'delete',
      targets: [{ path: '/srv/a.txt', size: 10, directory: false }],
    })
  })

  it('never offers the root, and asks nothing where changes are not allowed', async () => {
    backend()
    const user = renderTable()
    await user.click(row('srv'))
    await user.keyboard('{Delete}')
    expect(FileActionsStore.getState().pending).toBeNull()
    await user.click(await screen.findByRole('row', { name: 'a.txt' }))
    await user.keyboard('{Delete}')
    expect(FileActionsStore.getState().pending).toBeNull()
  })
})
