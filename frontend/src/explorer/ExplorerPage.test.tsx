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

it('fetches a history once per visit: a click on a row already fetched asks again only after the page closed', async () => {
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
  expect(screen.getAllByRole('row', { name: /./ }).filter((row) => row.hasAttribute('aria-level'))).toHaveLength(1)
  await user.click(screen.getByRole('row', { name: 'srv' }))
  expect(historyCalls()).toBe(3)
  expect(HistoryStore.getState().activeHistoryPath).toBe('/srv')
})
