import { act, render, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import type { NameMatch, NameSearch } from '../bridge/wire'
import { deferred } from '../test/deferred'
import { fakeBackend } from '../test/fake-backend'
import { withElementsHeight } from '../test/layout'
import { resetStores } from '../test/stores'
import { dirView, fileView } from '../test/wire-records'
import { ExplorerStore } from '../stores/explorer-store'
import { ExplorerPage } from './ExplorerPage'
import { SEARCH_DEBOUNCE_MS } from './SearchBox'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

withElementsHeight(400)

beforeEach(() => {
  resetStores()
  ExplorerStore.getState().installScannedRoot(dirView('srv', 3000), '/srv')
})

afterEach(() => vi.useRealTimers())

const match = (path: string, size: number, isDir = false): NameMatch => ({
  path,
  name: path.slice(path.lastIndexOf('/') + 1),
  is_dir: isDir,
  size,
  modified: { secs_since_epoch: 1736121600, nanos_since_epoch: 0 },
})

// /srv holds media/ and top.txt; media/ holds iso/, which holds disk.iso.
const listings: Record<string, unknown> = {
  '': { subdirviews: [dirView('media', 2000)], files: [fileView('top.txt', 1000)] },
  media: { subdirviews: [dirView('iso', 2000)], files: [] },
  'media/iso': { subdirviews: [], files: [fileView('disk.iso', 2000)] },
}

function backend(find: (args: Record<string, unknown>) => unknown) {
  return fakeBackend({
    query_new_dir_object: ({ pathList }) => listings[(pathList as string[]).join('/')],
    get_path_historical_data: () => [],
    largest_files: () => [],
    find_entries: find,
  })
}

const searchBox = () => screen.getByRole('searchbox', { name: 'Search names' })
const results = () => screen.getByRole('region', { name: 'Search results' })

it('lists the matches below the folder on screen and opens a picked one in the table', async () => {
  const { calls } = backend(() => ({ entries: [match('/srv/media/iso/disk.iso', 2000)], matched: 1, capped: false }))
  const user = userEvent.setup()
  render(<ExplorerPage setShowHome={vi.fn()} />)
  await user.click(screen.getByRole('row', { name: 'srv' }))
  await user.click(await screen.findByRole('row', { name: 'media' }))

  await user.type(searchBox(), '*.ISO{Enter}')
  const item = await within(results()).findByRole('button', { name: /disk\.iso/ })
  expect(item).toHaveTextContent('/srv/media/iso/disk.iso')
  expect(within(results()).getByRole('status')).toHaveTextContent('1 match')
  expect(results()).toHaveTextContent('below /srv/media')
  expect(calls.find(([name]) => name === 'find_entries')?.[1]).toEqual({ pathList: ['media'], pattern: '*.ISO', limit: 200 })

  await user.click(item)
  expect(screen.queryByRole('region', { name: 'Search results' })).toBeNull()
  expect(await screen.findByRole('row', { name: 'disk.iso' })).toHaveAttribute('aria-selected', 'true')
  expect(screen.getByRole('row', { name: 'iso' })).toHaveAttribute('aria-expanded', 'true')
  expect(ExplorerStore.getState().selectedEntry.path).toBe('/srv/media/iso/disk.iso')
})

it.each([
  {
    what: 'a capped answer says how many of how many',
    answer: { entries: [match('/srv/a', 30, true), match('/srv/b', 20)], matched: 1234, capped: true },
    says: '2 of 1,234 matches',
  },
  { what: 'no match', answer: { entries: [], matched: 0, capped: false }, says: 'No matches' },
])('$what', async ({ answer, says }) => {
  backend(() => answer satisfies NameSearch)
  const user = userEvent.setup()
  render(<ExplorerPage setShowHome={vi.fn()} />)
  await user.type(searchBox(), 'x{Enter}')
  expect(await within(results()).findByText(says)).toBeInTheDocument()
})

it('tells a failure in words', async () => {
  backend(() => {
    throw { user_error_string_desc: 'The search pattern is empty', library_generated_error_desc: 'N/A', err_code: 1 }
  })
  const user = userEvent.setup()
  render(<ExplorerPage setShowHome={vi.fn()} />)
  await user.type(searchBox(), ' x{Enter}')
  expect(await within(results()).findByRole('alert')).toHaveTextContent('The search failed: The search pattern is empty')
})

it('searches once typing pauses, not for every key, and keeps only the last answer', async () => {
  vi.useFakeTimers({ shouldAdvanceTime: true })
  const first = deferred<NameSearch>()
  const { calls } = backend(({ pattern }) =>
    pattern === 'old' ? first.promise : { entries: [match('/srv/new.log', 5)], matched: 1, capped: false },
  )
  const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime })
  render(<ExplorerPage setShowHome={vi.fn()} />)
  const finds = () => calls.filter(([name]) => name === 'find_entries').map(([, args]) => args.pattern)

  await user.type(searchBox(), 'old')
  expect(finds()).toEqual([])
  await act(() => vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS))
  expect(finds()).toEqual(['old'])

  await user.type(searchBox(), '{Backspace}{Backspace}{Backspace}new{Enter}')
  expect(await within(results()).findByText('new.log')).toBeInTheDocument()
  // The first search answers late: its answer must not replace the newer one.
  await act(async () => first.resolve({ entries: [match('/srv/old.log', 9)], matched: 1, capped: false }))
  await act(() => vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS))
  expect(finds()).toEqual(['old', 'new'])
  expect(within(results()).queryByText('old.log')).toBeNull()
  expect(within(results()).getByText('new.log')).toBeInTheDocument()
})

it('closes the list on Escape and opens it again on typing', async () => {
  backend(() => ({ entries: [match('/srv/top.txt', 1000)], matched: 1, capped: false }))
  const user = userEvent.setup()
  render(<ExplorerPage setShowHome={vi.fn()} />)
  await user.type(searchBox(), 'top{Enter}')
  await within(results()).findByText('top.txt')
  await user.keyboard('{Escape}')
  expect(screen.queryByRole('region', { name: 'Search results' })).toBeNull()
  expect(searchBox()).toHaveValue('top')
  await user.type(searchBox(), '{Enter}')
  expect(await within(results()).findByText('top.txt')).toBeInTheDocument()
})
