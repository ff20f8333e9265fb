import { render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, expect, it, vi } from 'vitest'
import { fakeBackend } from '../test/fake-backend'
import { withElementsHeight } from '../test/layout'
import { resetStores } from '../test/stores'
import { dirView, fileView } from '../test/wire-records'
import { ExplorerPage } from './ExplorerPage'
import { ExplorerStore } from '../stores/explorer-store'
import { HistoryStore } from '../stores/history-store'
import { SettingsStore } from '../stores/settings-store'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

withElementsHeight(400)

beforeEach(() => {
  resetStores()
  ExplorerStore.getState().installScannedRoot(dirView('srv', 10), '/srv')
})

const emptyMap = { count: 0, compared: false, kinds: [], rects: [], parents: [], depths: [], kind: [], flags: [], sizes: [], names: [], merged: [] }

function backend() {
  return fakeBackend({
    query_new_dir_object: () => ({ subdirviews: [], files: [fileView('a.txt', 10)] }),
    // An empty history: even an empty answer is kept for the rest of the visit.
    get_path_historical_data: () => [],
  })
}

it('goes back to the home page from its top bar', async () => {
  backend()
  const setShowHome = vi.fn()
  render(<ExplorerPage setShowHome={setShowHome} />)
  await userEvent.setup().click(screen.getByRole('button', { name: 'Back to home' }))
  expect(setShowHome).toHaveBeenCalledWith(true)
})

it('fetches a history once per visit: a click on a row already fetched asks again only after the page closed; the tree stays as left', async () => {
  const { calls } = backend()
  SettingsStore.getState().setShowHistory(true)
  const user = userEvent.setup()
  const historyCalls = () => calls.filter(([name]) => name === 'get_path_historical_data').length

  const { unmount } = render(<ExplorerPage setShowHome={vi.fn()} />)
  await user.click(screen.getByRole('row', { name: 'srv' }))
  await user.click(await screen.findByRole('row', { name: 'a.txt' }))
  await user.click(screen.getByRole('row', { name: 'a.txt' }))
  expect(historyCalls()).toBe(2)
  unmount()

  render(<ExplorerPage setShowHome={vi.fn()} />)
  // Back to the same results: srv still open, a.txt still selected.
  expect(screen.getByRole('row', { name: 'srv' })).toHaveAttribute('aria-expanded', 'true')
  expect(screen.getByRole('row', { name: 'a.txt' })).toHaveAttribute('aria-selected', 'true')
  await user.click(screen.getByRole('row', { name: 'a.txt' }))
  expect(historyCalls()).toBe(3)
  expect(HistoryStore.getState().activeHistoryPath).toBe('/srv/a.txt')
})

it('with the treemap showing, asks the backend for a clicked folder\'s map, and the table lists it whole', async () => {
  ExplorerStore.getState().installScannedRoot(dirView('srv', 100_000), '/srv')
  const { calls } = fakeBackend({
    query_new_dir_object: ({ pathList }) =>
      (pathList as string[]).length === 0
        ? { subdirviews: [dirView('docs', 10)], files: [] }
        : { subdirviews: [], files: [fileView('a.txt', 6), fileView('b.txt', 4)] },
    treemap_layout: ({ width, height }) => ({ ...emptyMap, width, height }),
    get_path_historical_data: () => [],
  })
  // jsdom lays nothing out: the map's box gets a width, or no map is asked for.
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => 300 })
  try {
    const user = userEvent.setup()
    render(<ExplorerPage setShowHome={vi.fn()} />)
    await user.click(screen.getByRole('tab', { name: 'Treemap' }))
    await user.click(screen.getByRole('row', { name: 'srv' }))
    await user.click(await screen.findByRole('row', { name: 'docs' }))
    await screen.findByRole('row', { name: 'a.txt' })
    await vi.waitFor(() => expect(calls.some(([name, args]) => name === 'treemap_layout' && (args.pathList as string[])[0] === 'docs')).toBe(true))
  } finally {
    delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth
  }
  const map = calls.find(([name, args]) => name === 'treemap_layout' && (args.pathList as string[])[0] === 'docs')![1]
  expect([map.width, map.height, map.snapshot]).toEqual([300, 400, undefined])
  const listingsOfDocs = calls
    .filter(([name, args]) => name === 'query_new_dir_object' && (args.pathList as string[])[0] === 'docs')
    .map(([, args]) => args.largest)
  expect(listingsOfDocs).toEqual([undefined])
})
