import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { SettingsStore } from '../stores/settings-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { deferred } from '../test/deferred'
import { fakeBackend } from '../test/fake-backend'
import { catalogueOf, snapshotCommands, snapshotInfo as snapshot } from '../test/wire-records'
import { listedErrors, resetStores } from '../test/stores'
import { SettingsSheet } from './SettingsSheet'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

const first = snapshot('R', 202501051507, 100)
const second = snapshot('h', 202602051507, 200)

const notFound = {
  user_error_string_desc: 'N/A',
  library_generated_error_desc: 'No such file or directory (os error 2)',
  err_code: 3,
}

function backend(overrides: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  let listed = [first, second]
  return fakeBackend({
    ...snapshotCommands(() => listed),
    get_snapshot_storage_path: () => '/data/dev.ovelle.app/tempsnapshot',
    delete_snapshot_file: ({ selectedRowFileName }) => {
      listed = listed.filter((info) => info.stem !== selectedRowFileName)
      return null
    },
    ...overrides,
  })
}

async function openPanel(user = userEvent.setup()) {
  await user.click(screen.getByRole('button', { name: 'Open settings' }))
  return { user, panel: await screen.findByRole('dialog', { name: 'Settings' }) }
}

const rowBox = (stem: string) => screen.getByRole('checkbox', { name: `Select snapshot ${stem}` })
const deleteSelected = () => screen.getByRole('button', { name: 'Delete Selected' })

async function renderWithList() {
  render(<SettingsSheet />)
  await waitFor(() => expect(SnapshotListStore.getState().previousSnapshots).toHaveLength(2))
}

beforeEach(() => {
  resetStores()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('gear button', () => {
  it('fetches the snapshot list when built, before the panel opens', async () => {
    const fake = backend()
    await renderWithList()
    expect(fake.names()).toEqual(['get_local_snapshot_files', 'list_snapshots'])
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument()
  })

  it('lists a failed fetch and says so on the console', async () => {
    backend({
      get_local_snapshot_files: () => {
        throw notFound
      },
    })
    render(<SettingsSheet />)
    await waitFor(() => expect(listedErrors()).toEqual([notFound]))
    expect(console.error).toHaveBeenCalledWith('error fetch file disk data', notFound)
  })
})

describe('panel', () => {
  it('shows its sections and closes by the cross, the Close button and Escape', async () => {
    backend()
    await renderWithList()
    for (const close of [
      (user: ReturnType<typeof userEvent.setup>, panel: HTMLElement) =>
        user.click(within(panel).getAllByRole('button', { name: 'Close' })[0]),
      (user: ReturnType<typeof userEvent.setup>, panel: HTMLElement) =>
        user.click(within(panel).getAllByRole('button', { name: 'Close' })[1]),
      (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}'),
    ]) {
      const { user, panel } = await openPanel()
      for (const text of [
        'Manage local snapshots and configuration.',
        'Data Management',
        'Local Snapshots',
        'Select a snapshot below to remove it from your local storage.',
        'Configurations',
      ]) {
        expect(within(panel).getByText(text)).toBeInTheDocument()
      }
      await close(user, panel)
      await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument())
    }
  })

  it('with no snapshots shows "No snapshot files." and keeps Delete Selected disabled', async () => {
    backend({ ...snapshotCommands(() => []) })
    render(<SettingsSheet />)
    await openPanel()
    expect(screen.getByText('No snapshot files.')).toBeInTheDocument()
    expect(deleteSelected()).toBeDisabled()
  })

  it('enables Delete Selected while a row is ticked', async () => {
    backend()
    await renderWithList()
    const { user } = await openPanel()
    expect(deleteSelected()).toBeDisabled()
    await user.click(rowBox('h_202602051507_200'))
    expect(deleteSelected()).toBeEnabled()
    await user.click(rowBox('h_202602051507_200'))
    expect(deleteSelected()).toBeDisabled()
  })

  it('keeps the selection across closing and reopening, and asks for the storage path each time', async () => {
    const fake = backend()
    await renderWithList()
    const { user } = await openPanel()
    await user.click(rowBox('h_202602051507_200'))
    await user.keyboard('{Escape}')
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument())
    await openPanel(user)
    expect(rowBox('h_202602051507_200')).toBeChecked()
    expect(deleteSelected()).toBeEnabled()
    expect(fake.names().filter((name) => name === 'get_snapshot_storage_path')).toHaveLength(2)
  })

  it('forgets a selection whose snapshot left the list', async () => {
    backend()
    await renderWithList()
    const { user } = await openPanel()
    await user.click(rowBox('h_202602051507_200'))
    act(() => SnapshotListStore.getState().setPreviousSnapshots([first]))
    expect(deleteSelected()).toBeDisabled()
  })
})

describe('deleting a snapshot', () => {
  async function confirmDeletionOf(stem: string) {
    const { user } = await openPanel()
    await user.click(rowBox(stem))
    await user.click(deleteSelected())
    const dialog = await screen.findByRole('alertdialog', { name: 'Delete Snapshot?' })
    expect(within(dialog).getByText('This will permanently delete the selected snapshot from your disk.')).toBeInTheDocument()
    return { user, dialog }
  }

  it('sends exactly delete_snapshot_file then get_local_snapshot_files (and list_snapshots for the stems), shows the new list and clears the selection', async () => {
    const fake = backend()
    await renderWithList()
    const { user, dialog } = await confirmDeletionOf('R_202501051507_100')
    const callsBefore = fake.calls.length
    await user.click(within(dialog).getByRole('button', { name: 'Delete' }))

    await waitFor(() => expect(SnapshotListStore.getState().previousSnapshots).toEqual([second]))
    expect(fake.calls.slice(callsBefore)).toEqual([
      ['delete_snapshot_file', { selectedRowFileName: 'R_202501051507_100' }],
      ['get_local_snapshot_files', {}],
      ['list_snapshots', {}],
    ])
    await waitFor(() => expect(deleteSelected()).toBeDisabled())
    expect(screen.queryByRole('checkbox', { name: /R_202501051507_100/ })).not.toBeInTheDocument()
    expect(rowBox('h_202602051507_200')).not.toBeChecked()
    expect(screen.getByRole('dialog', { name: 'Settings' })).toBeInTheDocument()
  })

  it('closes the confirmation at once, before the backend answers', async () => {
    const answer = deferred<null>()
    backend({ delete_snapshot_file: () => answer.promise })
    await renderWithList()
    const { user, dialog } = await confirmDeletionOf('R_202501051507_100')
    await user.click(within(dialog).getByRole('button', { name: 'Delete' }))
    await waitFor(() => expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument())
    expect(deleteSelected()).toBeEnabled()
    answer.resolve(null)
    await waitFor(() => expect(deleteSelected()).toBeDisabled())
  })

  it.each([
    ['Cancel', (user: ReturnType<typeof userEvent.setup>, dialog: HTMLElement) => user.click(within(dialog).getByRole('button', { name: 'Cancel' }))],
    ['Escape', (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
  ])('%s closes the confirmation and sends nothing', async (_, dismiss) => {
    const fake = backend()
    await renderWithList()
    const { user, dialog } = await confirmDeletionOf('R_202501051507_100')
    const callsBefore = fake.calls.length
    await dismiss(user, dialog)
    await waitFor(() => expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument())
    expect(fake.calls.slice(callsBefore)).toEqual([])
    expect(screen.getByRole('dialog', { name: 'Settings' })).toBeInTheDocument()
    expect(rowBox('R_202501051507_100')).toBeChecked()
  })

  it.each([
    ['the deletion', { delete_snapshot_file: () => Promise.reject(notFound) }, ['delete_snapshot_file']],
    [
      'the new list',
      { get_local_snapshot_files: (() => {
        let calls = 0
        return () => (++calls === 1 ? catalogueOf([first, second]) : Promise.reject(notFound))
      })() },
      ['delete_snapshot_file', 'get_local_snapshot_files'],
    ],
  ])('a failure of %s is listed and keeps the list and the selection', async (_, failing, sent) => {
    const fake = backend(failing)
    await renderWithList()
    const { user, dialog } = await confirmDeletionOf('R_202501051507_100')
    const callsBefore = fake.calls.length
    await user.click(within(dialog).getByRole('button', { name: 'Delete' }))

    await waitFor(() => expect(listedErrors()).toEqual([notFound]))
    expect(fake.names().slice(callsBefore)).toEqual(sent)
    expect(SnapshotListStore.getState().previousSnapshots).toEqual([first, second])
    expect(rowBox('R_202501051507_100')).toBeChecked()
    expect(deleteSelected()).toBeEnabled()
  })
})

describe('History Graph', () => {
  it('the switch and its label both toggle the setting, without sending a command', async () => {
    const fake = backend()
    await renderWithList()
    const { user } = await openPanel()
    const callsBefore = fake.calls.length
    const toggle = screen.getByRole('switch', { name: 'History Graph' })
    expect(toggle).toHaveAttribute('id', 'history-mode')
    expect(toggle).not.toBeChecked()

    await user.click(toggle)
    expect(SettingsStore.getState().ShowHistory).toBe(true)
    await user.click(screen.getByText('History Graph'))
    expect(SettingsStore.getState().ShowHistory).toBe(false)
    await user.click(screen.getByText('History Graph'))
    expect(toggle).toBeChecked()
    expect(fake.calls.slice(callsBefore)).toEqual([])
  })
})

describe('Copy Snapshot Storage Path', () => {
  function fakeClipboard() {
    const writeText = vi.fn(() => Promise.resolve())
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
    return writeText
  }

  async function openPanelWithPath() {
    const fake = backend()
    await renderWithList()
    await openPanel()
    await waitFor(() => expect(fake.names()).toContain('get_snapshot_storage_path'))
    await act(async () => {})
  }

  it('copies the path once, reads "Copied..." for 1333 ms, then can copy again', async () => {
    await openPanelWithPath()
    const writeText = fakeClipboard()
    const copy = screen.getByRole('button', { name: 'Copy' })
    // Plain clicks from here on: nothing may wait on real time while the clock is fake.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    try {
      fireEvent.click(copy)
      fireEvent.click(copy)
      expect(writeText.mock.calls).toEqual([['/data/dev.ovelle.app/tempsnapshot']])
      expect(copy).toHaveTextContent('Copied...')
      expect(copy).toBeDisabled()

      act(() => vi.advanceTimersByTime(1332))
      expect(copy).toHaveTextContent('Copied...')
      act(() => vi.advanceTimersByTime(1))
      expect(copy).toHaveTextContent('Copy')
      fireEvent.click(copy)
      expect(writeText).toHaveBeenCalledTimes(2)
    } finally {
      vi.useRealTimers()
    }
  })

  it('does nothing while the path is unknown, and lists a failed request', async () => {
    const failure = 'Command get_snapshot_storage_path not found'
    backend({
      get_snapshot_storage_path: () => {
        throw failure
      },
    })
    await renderWithList()
    const { user } = await openPanel()
    const writeText = fakeClipboard()
    await waitFor(() => expect(listedErrors()).toEqual([failure]))
    await user.click(screen.getByRole('button', { name: 'Copy' }))
    expect(writeText).not.toHaveBeenCalled()
    expect(screen.getByRole('button', { name: 'Copy' })).toBeEnabled()
  })

  it('still confirms the copy when the clipboard refuses it', async () => {
    await openPanelWithPath()
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: () => Promise.reject(new DOMException('denied', 'NotAllowedError')) },
      configurable: true,
    })
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }))
    expect(screen.getByRole('button', { name: 'Copied...' })).toBeDisabled()
    await act(async () => {})
    expect(listedErrors()).toEqual([])
  })
})
