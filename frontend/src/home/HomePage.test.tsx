import { act, cleanup, render, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { listen } from '../bridge/events'
import { ScanStore } from '../stores/scan-store'
import { ErrorStore } from '../stores/error-store'
import { ExplorerStore } from '../stores/explorer-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { deferred } from '../test/deferred'
import { fakeBackend } from '../test/fake-backend'
import { snapshotCommands, snapshotInfo as snapshot } from '../test/wire-records'
import { listedErrors, resetStores } from '../test/stores'
import { HomePage } from './HomePage'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))
vi.mock('../bridge/events', () => ({ listen: vi.fn() }))
const host = vi.hoisted(() => ({ inDesktopWindow: true }))
vi.mock('../bridge/host', () => host)

const first = snapshot('R', 202501051507, 100)
const second = snapshot('h', 202602051507, 200)
const third = snapshot('R', 202702051507, 300)

const scannedRoot = {
  meta: { size: 10, num_files: 1, num_subdir: 0, created: { secs_since_epoch: 0, nanos_since_epoch: 0 }, modified: { secs_since_epoch: 0, nanos_since_epoch: 0 } },
  name: 'home',
  id: '42',
}

const disks = [
  { name: '/', desc: 'Root disk' },
  { name: '/home/', desc: 'Home disk' },
]

function backend(overrides: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  return fakeBackend({
    ...snapshotCommands(() => [first, second, third]),
    retreive_disks: () => disks,
    disk_scan: () => scannedRoot,
    write_current_tree: () => null,
    ...overrides,
  })
}

async function renderHome() {
  const setShowHome = vi.fn()
  render(<HomePage setShowHome={setShowHome} />)
  await screen.findByText(/January 5, 2026/)
  return { setShowHome, user: userEvent.setup() }
}

const compareBox = () => screen.getByRole('checkbox', { name: 'Compare Snapshots' })
const saveBox = () => screen.getByRole('checkbox', { name: 'Save Snapshot' })
const rowBox = (stem: string) => screen.getByRole('checkbox', { name: `Select snapshot ${stem}` })
const comparison = () => {
  const { comparisonStem, snapshotFlag } = ExplorerStore.getState()
  return { comparisonStem, snapshotFlag }
}

async function chooseDisk(user: ReturnType<typeof userEvent.setup>, desc: string) {
  await user.click(screen.getByRole('combobox', { name: 'Disk' }))
  await user.click(await screen.findByRole('option', { name: desc }))
}

beforeEach(() => {
  resetStores()
  host.inDesktopWindow = true
  vi.mocked(listen).mockReturnValue(() => {})
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('snapshot choice', () => {
  it('with no snapshots shows "No snapshot files." and keeps Compare disabled', async () => {
    backend({ ...snapshotCommands(() => []) })
    render(<HomePage setShowHome={vi.fn()} />)
    expect(await screen.findByText('No snapshot files.')).toBeInTheDocument()
    expect(compareBox()).toBeDisabled()
  })

  it('clears a comparison left from an earlier visit', async () => {
    backend()
    ExplorerStore.setState({ comparisonStem: 'R_202501051507_100', snapshotFlag: true })
    await renderHome()
    expect(comparison()).toEqual({ comparisonStem: '', snapshotFlag: false })
  })

  it('selecting a row enables Compare without ticking it; unselecting unticks and disables it', async () => {
    backend()
    const { user } = await renderHome()
    await user.click(rowBox('h_202602051507_200'))
    expect(comparison()).toEqual({ comparisonStem: 'h_202602051507_200', snapshotFlag: false })
    expect(compareBox()).toBeEnabled()
    expect(compareBox()).not.toBeChecked()

    await user.click(screen.getByText('Compare Snapshots'))
    expect(comparison().snapshotFlag).toBe(true)

    await user.click(rowBox('h_202602051507_200'))
    expect(comparison()).toEqual({ comparisonStem: '', snapshotFlag: false })
    expect(compareBox()).toBeDisabled()
    expect(compareBox()).not.toBeChecked()
  })

  it('selects one row at a time', async () => {
    backend()
    const { user } = await renderHome()
    await user.click(rowBox('R_202501051507_100'))
    await user.click(rowBox('R_202702051507_300'))
    expect(rowBox('R_202501051507_100')).not.toBeChecked()
    expect(rowBox('R_202702051507_300')).toBeChecked()
    expect(comparison().comparisonStem).toBe('R_202702051507_300')
  })

  it('stays on the chosen snapshot when another one is deleted', async () => {
    backend()
    const { user } = await renderHome()
    await user.click(rowBox('h_202602051507_200'))
    await user.click(compareBox())

    act(() => SnapshotListStore.getState().setPreviousSnapshots([second, third]))

    expect(comparison()).toEqual({ comparisonStem: 'h_202602051507_200', snapshotFlag: true })
    expect(rowBox('h_202602051507_200')).toBeChecked()
  })

  it('keeps the choice when the settings panel deletes the snapshot listed before it', async () => {
    let listed = [first, second, third]
    backend({
      ...snapshotCommands(() => listed),
      get_snapshot_storage_path: () => '/data',
      delete_snapshot_file: () => {
        listed = [second, third]
        return null
      },
    })
    const { user } = await renderHome()
    await user.click(rowBox('h_202602051507_200'))
    await user.click(compareBox())

    await user.click(screen.getByRole('button', { name: 'Open settings' }))
    await user.click(rowBox('R_202501051507_100'))
    await user.click(screen.getByRole('button', { name: 'Delete Selected' }))
    await user.click(await screen.findByRole('button', { name: 'Delete' }))
    await waitFor(() => expect(SnapshotListStore.getState().previousSnapshots).toEqual([second, third]))
    await user.keyboard('{Escape}')

    await waitFor(() => expect(rowBox('h_202602051507_200')).toBeChecked())
    expect(comparison()).toEqual({ comparisonStem: 'h_202602051507_200', snapshotFlag: true })
  })

  it('drops the choice and unticks Compare when the chosen snapshot is deleted', async () => {
    backend()
    const { user } = await renderHome()
    await user.click(rowBox('h_202602051507_200'))
    await user.click(compareBox())

    act(() => SnapshotListStore.getState().setPreviousSnapshots([first, third]))

    expect(comparison()).toEqual({ comparisonStem: '', snapshotFlag: false })
    expect(compareBox()).not.toBeChecked()
    expect(compareBox()).toBeDisabled()
  })

  it('lists a failed snapshot listing and keeps the list', async () => {
    const failure = { user_error_string_desc: 'N/A', library_generated_error_desc: 'denied (os error 13)', err_code: 3 }
    backend({
      get_local_snapshot_files: () => {
        throw failure
      },
    })
    render(<HomePage setShowHome={vi.fn()} />)
    // The settings gear of the top bar asks for the same list, and fails alike.
    await waitFor(() => expect(listedErrors()).toEqual([failure, failure]))
    expect(screen.getByText('No snapshot files.')).toBeInTheDocument()
  })
})

describe('disk scan', () => {
  it('scans, then saves, then installs the root and opens the explorer', async () => {
    const fake = backend()
    const { user, setShowHome } = await renderHome()
    await user.click(rowBox('R_202501051507_100'))
    await user.click(compareBox())
    await chooseDisk(user, 'Home disk')
    await user.click(screen.getByRole('button', { name: 'Scan' }))

    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.calls.filter(([name]) => name === 'disk_scan' || name === 'write_current_tree')).toEqual([
      ['disk_scan', { target: '/home/', snapshotFile: 'R_202501051507_100', snapshotFlag: true }],
      ['write_current_tree', { selectedDisk: '/home/' }],
    ])
    expect(ExplorerStore.getState().root).toMatchObject({ id: '42', path: '/home/' })
    expect(ExplorerStore.getState().hoveredPath).toBe('home')
  })

  it('with Save unticked sends only disk_scan', async () => {
    const fake = backend()
    const { user, setShowHome } = await renderHome()
    await user.click(screen.getByText('Save Snapshot'))
    expect(saveBox()).not.toBeChecked()
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.names()).not.toContain('write_current_tree')
  })

  it('before a disk is chosen sends an empty target; a failure is listed and the page stays', async () => {
    const failure = {
      user_error_string_desc: 'During scan a single root directory for the disk does not exist',
      library_generated_error_desc: 'N/A',
      err_code: 1,
    }
    const fake = backend({
      disk_scan: () => {
        throw failure
      },
    })
    const { user, setShowHome } = await renderHome()
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(listedErrors()).toEqual([failure]))
    expect(fake.calls.find(([name]) => name === 'disk_scan')![1].target).toBe('')
    expect(fake.names()).not.toContain('write_current_tree')
    expect(setShowHome).not.toHaveBeenCalled()
    expect(screen.getByRole('button', { name: 'Scan' })).toBeEnabled()
  })

  it('stays home when the save fails', async () => {
    backend({
      write_current_tree: () => {
        throw { user_error_string_desc: 'N/A', library_generated_error_desc: 'disk full', err_code: 2 }
      },
    })
    const { user, setShowHome } = await renderHome()
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(listedErrors()).toHaveLength(1))
    expect(setShowHome).not.toHaveBeenCalled()
    expect(ExplorerStore.getState().root.id).toBe('root')
  })

  it('ignores Scan while a scan is running', async () => {
    const answer = deferred<unknown>()
    const fake = backend({ disk_scan: () => answer.promise })
    const { user, setShowHome } = await renderHome()
    const scanButton = screen.getByRole('button', { name: 'Scan' })
    await user.click(scanButton)
    await user.click(scanButton)
    expect(scanButton).toBeDisabled()
    answer.resolve(scannedRoot)
    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.names().filter((name) => name === 'disk_scan')).toHaveLength(1)
  })

  it('offers "No Disks Found" when the disks cannot be listed, and scans "Unknown"', async () => {
    const fake = backend({
      retreive_disks: () => {
        throw { user_error_string_desc: 'No disks found while retrieving disks', library_generated_error_desc: 'N/A', err_code: 1 }
      },
    })
    const { user } = await renderHome()
    await chooseDisk(user, 'No Disks Found')
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(fake.names()).toContain('disk_scan'))
    expect(fake.calls.find(([name]) => name === 'disk_scan')![1].target).toBe('Unknown')
    expect(listedErrors()).toHaveLength(1)
  })
})

describe('custom path scan', () => {
  async function openCustomPath() {
    const home = await renderHome()
    await home.user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    return home
  }

  it('does not compare with a snapshot of no known folder, and saves only when asked', async () => {
    const fake = backend()
    const { user, setShowHome } = await renderHome()
    await user.click(rowBox('R_202501051507_100'))
    await user.click(compareBox())
    await user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    expect(compareBox()).toBeDisabled()
    expect(compareBox()).not.toBeChecked()
    expect(saveBox()).toBeEnabled()
    expect(saveBox()).not.toBeChecked()

    await user.type(screen.getByPlaceholderText('Enter custom path...'), '/srv/data')
    await user.click(screen.getByRole('button', { name: 'Scan' }))

    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.calls.find(([name]) => name === 'disk_scan')![1]).toEqual({
      target: '/srv/data',
      snapshotFile: 'R_202501051507_100',
      snapshotFlag: false,
    })
    expect(fake.names()).not.toContain('write_current_tree')
    expect(ExplorerStore.getState().root.path).toBe('/srv/data')
  })

  it('saves a folder scan as a snapshot of that folder when Save is ticked', async () => {
    const fake = backend()
    const { user, setShowHome } = await openCustomPath()
    await user.type(screen.getByPlaceholderText('Enter custom path...'), '/srv/data')
    await user.click(saveBox())
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.names().filter((name) => name === 'disk_scan' || name === 'write_current_tree')).toEqual([
      'disk_scan',
      'write_current_tree',
    ])
    expect(fake.calls.find(([name]) => name === 'write_current_tree')![1]).toEqual({ selectedDisk: '/srv/data' })
  })

  it.each([
    ['of that folder: compared', '/srv/data', true, null],
    ['of another folder: not compared, and says why', '/srv/other', false, 'The selected snapshot is of /srv/other, not of /srv/data. No saved snapshot of /srv/data yet.'],
  ])('with a snapshot %s', async (_, root, compared, note) => {
    const rooted = { ...first, root }
    const fake = backend({ ...snapshotCommands(() => [rooted, second]) })
    const { user, setShowHome } = await openCustomPath()
    await user.click(rowBox('R_202501051507_100'))
    await user.type(screen.getByPlaceholderText('Enter custom path...'), '/srv/data')
    if (compared) await user.click(compareBox())
    expect(screen.queryByRole('note')?.textContent ?? null).toBe(note)
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.calls.find(([name]) => name === 'disk_scan')![1]).toMatchObject({ snapshotFlag: compared })
  })

  it('spells a typed path as the scan does, finds the snapshots of that folder and scans that spelling', async () => {
    const rooted = { ...first, root: '/srv/data' }
    const fake = backend({ ...snapshotCommands(() => [rooted, second]), resolve_path: () => '/srv/data' })
    const { user, setShowHome } = await openCustomPath()
    await user.click(rowBox('R_202501051507_100'))
    await user.type(screen.getByPlaceholderText('Enter custom path...'), '~/data/')
    await waitFor(() => expect(compareBox()).toBeEnabled())
    await user.click(compareBox())
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.calls.find(([name]) => name === 'disk_scan')![1]).toEqual({
      target: '/srv/data',
      snapshotFile: 'R_202501051507_100',
      snapshotFlag: true,
    })
    expect(ExplorerStore.getState().root.path).toBe('/srv/data')
  })

  it.each([
    ['a chosen folder replaces the text', () => '/srv/picked', '/srv/picked'],
    ['a cancelled dialog leaves the typed text', () => null, '/typed'],
  ])('%s', async (_, dialogAnswer, shown) => {
    const fake = backend({ 'plugin:dialog|open': dialogAnswer })
    const { user } = await openCustomPath()
    const input = screen.getByPlaceholderText('Enter custom path...')
    await user.type(input, '/typed')
    await user.click(screen.getByRole('button', { name: 'Choose a folder' }))
    await waitFor(() => expect(input).toHaveValue(shown))
    expect(fake.calls.find(([name]) => name === 'plugin:dialog|open')![1]).toEqual({ directory: true, multiple: false })
  })

  it('lists a failed folder dialog', async () => {
    backend()
    const { user } = await openCustomPath()
    await user.click(screen.getByRole('button', { name: 'Choose a folder' }))
    await waitFor(() => expect(listedErrors()).toEqual(['Command plugin:dialog|open not found']))
    expect(console.error).toHaveBeenCalledWith('Failed to open directory dialog', 'Command plugin:dialog|open not found')
  })
})

describe('scan progress', () => {
  it('shows the last payload once above 0 and unsubscribes when its card goes', async () => {
    backend()
    const unlisten = vi.fn()
    let deliver: (payload: number) => void = () => {}
    vi.mocked(listen).mockImplementation((event, handler) => {
      expect(event).toBe('progress')
      deliver = handler as (payload: number) => void
      return unlisten
    })
    const { user } = await renderHome()
    expect(screen.queryByRole('status', { name: 'Loading' })).not.toBeInTheDocument()
    act(() => deliver(10000))
    // A scan's events count only while it runs: a late one after a cancel shows nothing.
    expect(screen.queryByRole('status', { name: 'Loading' })).not.toBeInTheDocument()

    act(() => ScanStore.getState().setRunningScan({ target: '/', startedAt: Date.now() }))
    act(() => deliver(10000))
    act(() => deliver(20000))
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument()
    expect(screen.getByText('20,000 entries')).toBeInTheDocument()

    await user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    expect(unlisten).toHaveBeenCalledTimes(1)
    expect(screen.queryByText('20,000 entries')).not.toBeInTheDocument()
  })
})

describe('scan feedback and cancelling', () => {
  const cancelled = { user_error_string_desc: 'Scan cancelled', library_generated_error_desc: 'N/A', err_code: 5 }

  it('shows rate and elapsed time while scanning, and a cancelled scan is no failure: nothing listed, the page stays', async () => {
    const answer = deferred<unknown>()
    let deliver: (payload: number) => void = () => {}
    vi.mocked(listen).mockImplementation((_, handler) => {
      deliver = handler as (payload: number) => void
      return () => {}
    })
    const fake = backend({
      disk_scan: () => answer.promise,
      cancel_scan: () => {
        answer.reject(cancelled)
        return null
      },
    })
    const { user, setShowHome } = await renderHome()
    expect(screen.queryByRole('button', { name: 'Cancel' })).not.toBeInTheDocument()
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    expect(await screen.findByText(/elapsed/)).toBeInTheDocument()
    act(() => deliver(30000))
    expect(screen.getByText('30,000 entries')).toBeInTheDocument()
    expect(screen.getByText(/elapsed/)).toBeInTheDocument()

    await user.click(screen.getByRole('button', { name: 'Cancel' }))
    await waitFor(() => expect(screen.getByRole('button', { name: 'Scan' })).toBeEnabled())
    expect(fake.names()).toContain('cancel_scan')
    expect(fake.names()).not.toContain('write_current_tree')
    expect(listedErrors()).toEqual([])
    expect(setShowHome).not.toHaveBeenCalled()
    expect(screen.queryByRole('button', { name: 'Cancel' })).not.toBeInTheDocument()
    expect(screen.queryByText(/elapsed/)).not.toBeInTheDocument()
    // Nothing suggests a scan still running.
    expect(screen.queryByText('30,000 entries')).not.toBeInTheDocument()
    expect(screen.queryByRole('status', { name: 'Loading' })).not.toBeInTheDocument()
  })

  it('names the scanned path beside a failure', async () => {
    const failure = { user_error_string_desc: 'During scan a single root directory for the disk does not exist', library_generated_error_desc: 'N/A', err_code: 1 }
    backend({
      disk_scan: () => {
        throw failure
      },
    })
    const { user } = await renderHome()
    await user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    await user.type(screen.getByPlaceholderText('Enter custom path...'), '/no/such/folder')
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(listedErrors()).toEqual([failure]))
    expect(ErrorStore.getState().currentBackendErrors[0].about).toBe('Scan of /no/such/folder')
  })

  it('says under the path field why the scan could not start there, until the path changes', async () => {
    const failure = { user_error_string_desc: 'During scan a single root directory for the disk does not exist', library_generated_error_desc: 'N/A', err_code: 1 }
    const fake = backend({
      disk_scan: () => {
        throw failure
      },
      check_scan_root: ({ target }) =>
        target === '/etc/passwd' ? { problem: 'not_folder', reason: 'Not a directory (os error 20)' } : null,
    })
    const { user } = await renderHome()
    await user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    const field = screen.getByPlaceholderText('Enter custom path...')
    await user.type(field, '/etc/passwd')
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('This is a file, not a folderNot a directory (os error 20)')
    // The notification is listed as before.
    expect(listedErrors()).toEqual([failure])

    await user.type(field, 'x')
    expect(screen.queryByRole('alert')).not.toBeInTheDocument()
    // A path that checks out (the scan failed for another reason) gets no explanation.
    await user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(fake.names().filter((name) => name === 'check_scan_root')).toHaveLength(2))
    expect(screen.queryByRole('alert')).not.toBeInTheDocument()
  })
})

describe('path field and folder picker', () => {
  it('Enter in the path field starts the scan, like the Scan button', async () => {
    const fake = backend()
    const { user, setShowHome } = await renderHome()
    await user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    await user.type(screen.getByPlaceholderText('Enter custom path...'), '/srv/data{Enter}')
    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.calls.find(([name]) => name === 'disk_scan')![1].target).toBe('/srv/data')
  })

  it('offers the folder picker in the window only: in a browser it would open on the server', async () => {
    host.inDesktopWindow = false
    backend()
    const { user } = await renderHome()
    await user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    expect(screen.getByPlaceholderText('Enter custom path...')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Choose a folder' })).not.toBeInTheDocument()
  })
})

describe('coming back home after a scan', () => {
  it('offers the results again and keeps the typed path and the chosen disk', async () => {
    backend()
    const first = await renderHome()
    expect(screen.queryByRole('button', { name: /Back to the results/ })).not.toBeInTheDocument()
    await chooseDisk(first.user, 'Home disk')
    await first.user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    await first.user.type(screen.getByPlaceholderText('Enter custom path...'), '/srv/data')
    await first.user.click(screen.getByRole('button', { name: 'Scan' }))
    await waitFor(() => expect(first.setShowHome).toHaveBeenCalledWith(false))
    cleanup()

    const again = await renderHome()
    await again.user.click(screen.getByRole('button', { name: /Back to the results of \/srv\/data/ }))
    expect(again.setShowHome).toHaveBeenCalledWith(false)
    expect(screen.getByRole('combobox', { name: 'Disk' })).toHaveTextContent('Home disk')
    await again.user.click(screen.getByRole('tab', { name: 'Custom Path' }))
    expect(screen.getByPlaceholderText('Enter custom path...')).toHaveValue('/srv/data')
  })
})

describe('opening a saved snapshot', () => {
  const older = { ...first, root: '/srv/data' }
  const newer = { ...third, root: '/srv/data' }
  const elsewhere = { ...second, root: '/home/ann' }

  it('lists each snapshot with its root, and offers Open only for those that have one', async () => {
    backend({ ...snapshotCommands(() => [older, second]) })
    await renderHome()
    expect(screen.getByRole('cell', { name: '/srv/data' })).toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Open snapshot R_202501051507_100' })).toBeEnabled()
    expect(screen.getByRole('button', { name: 'Open snapshot h_202602051507_200' })).toBeDisabled()
  })

  it.each([
    ['with nothing selected: not compared', null, false],
    ['with another snapshot of the same root selected: compared with it', 'R_202501051507_100', true],
    ['with a snapshot of another root selected: not compared', 'h_202602051507_200', false],
  ])('opens it %s', async (_, selected, compared) => {
    const fake = backend({ ...snapshotCommands(() => [older, elsewhere, newer]), open_snapshot: () => scannedRoot })
    const { user, setShowHome } = await renderHome()
    if (selected) await user.click(rowBox(selected))
    await user.click(screen.getByRole('button', { name: 'Open snapshot R_202702051507_300' }))
    await waitFor(() => expect(setShowHome).toHaveBeenCalledWith(false))
    expect(fake.calls.find(([name]) => name === 'open_snapshot')![1]).toEqual({ snapshot: 'R_202702051507_300' })
    expect(ExplorerStore.getState().root.path).toBe('/srv/data')
    expect(ExplorerStore.getState().snapshotFlag).toBe(compared)
  })

  it('lists a failure and stays', async () => {
    backend({
      ...snapshotCommands(() => [older, second]),
      open_snapshot: () => {
        throw { err_code: 1, user_error_string_desc: 'newer format', library_generated_error_desc: 'N/A' }
      },
    })
    const { user, setShowHome } = await renderHome()
    await user.click(screen.getByRole('button', { name: 'Open snapshot R_202501051507_100' }))
    await waitFor(() => expect(ErrorStore.getState().currentBackendErrors).toHaveLength(1))
    expect(setShowHome).not.toHaveBeenCalled()
  })
})
