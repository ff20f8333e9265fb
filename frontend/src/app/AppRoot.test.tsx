import { act, render, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { listen } from '../bridge/events'
import { ExplorerStore } from '../stores/explorer-store'
import { fakeBackend } from '../test/fake-backend'
import { resetStores } from '../test/stores'
import { AppRoot } from './AppRoot'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))
vi.mock('../bridge/events', () => ({ listen: vi.fn() }))

const epoch = { secs_since_epoch: 0, nanos_since_epoch: 0 }

beforeEach(() => {
  resetStores()
  vi.mocked(listen).mockReturnValue(() => {})
  fakeBackend({
    get_local_snapshot_files: () => [],
    list_snapshots: () => [],
    retreive_disks: () => [],
    disk_scan: (args) => ({
      meta: { size: 2048, num_files: 3, num_subdir: 4, created: epoch, modified: epoch },
      name: String(args.target).split('/').pop(),
      id: '7',
    }),
  })
})

describe('AppRoot', () => {
  it('opens on the home page in the dark theme, with no back button and the start badges', async () => {
    render(<AppRoot />)
    expect(await screen.findByText('No snapshot files.')).toBeInTheDocument()
    expect(document.documentElement).toHaveClass('dark')
    expect(screen.queryByRole('button', { name: 'Back to home' })).not.toBeInTheDocument()
    expect(screen.getByText('Subdir: 0 Subfiles: 0')).toBeInTheDocument()
    expect(screen.getByText('N/A')).toBeInTheDocument()
  })

  it('switches to the explorer after a scan and back home with the back button', async () => {
    const user = userEvent.setup()
    render(<AppRoot />)
    await user.click(await screen.findByRole('tab', { name: 'Custom Path' }))
    await user.type(screen.getByPlaceholderText('Enter custom path...'), '/srv/data')
    await user.click(screen.getByRole('button', { name: 'Scan' }))

    const back = await screen.findByRole('button', { name: 'Back to home' })
    expect(screen.getAllByText('data').length).toBeGreaterThan(0)
    act(() => ExplorerStore.getState().setHoveredCounts(12, undefined))
    expect(screen.getByText('Subdir: 12 Subfiles: 0')).toBeInTheDocument()

    await user.click(back)
    await waitFor(() => expect(screen.getByRole('tab', { name: 'Full Disk' })).toHaveAttribute('aria-selected', 'true'))
    expect(screen.getByText('Subdir: 12 Subfiles: 0')).toBeInTheDocument()
  })

  it('offers the Fleet view only with a connected store, and reads its hosts there', async () => {
    const user = userEvent.setup()
    const { unmount } = render(<AppRoot />)
    expect(await screen.findByText('No snapshot files.')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Fleet' })).not.toBeInTheDocument()
    unmount()

    fakeBackend({
      get_local_snapshot_files: () => [],
      list_snapshots: () => [],
      retreive_disks: () => [],
      fleet_store: () => ({ connected: true, host: '/run/pg', database: 'fleet', user: 'ovelle' }),
      fleet_hosts: () => [
        {
          host_name: 'web-01',
          machine_id: 'm1',
          last_push: '2026-01-02T00:00:00Z',
          roots: [],
        },
      ],
    })
    render(<AppRoot />)
    await user.click(await screen.findByRole('button', { name: 'Fleet' }))
    const hosts = await screen.findByRole('table', { name: 'Hosts' })
    expect(hosts).toHaveTextContent('web-01')
    await user.click(screen.getByRole('button', { name: 'Back to home' }))
    expect(await screen.findByText('No snapshot files.')).toBeInTheDocument()
  })
})
