import { render, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invokeCommand } from '../bridge/invoke'
import { listedErrors, resetStores } from '../test/stores'
import { ErrorStore } from '../stores/error-store'
import { DetailsPanel } from './DetailsPanel'
import type { EntryChange, ExplorerEntry } from '../model/entry'
import { ExplorerStore } from '../stores/explorer-store'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

const KB = 1024
const tileLabels = ['Size', 'Previous Size', 'Size Change', 'Subdirs', 'Prev Subdirs', 'Subdir Change', 'Files', 'Prev Files', 'Files Change']

function directory(diff?: EntryChange): ExplorerEntry {
  return {
    id: '1',
    name: 'docs',
    path: '/srv/docs',
    size: 4 * KB,
    directory: true,
    children: [],
    numsubdir: 3,
    numsubfiles: 7,
    ...(diff && { diff }),
    created: Date.UTC(2025, 0, 5, 12),
    modified: Date.UTC(2025, 1, 6, 12),
  }
}

function file(diff?: EntryChange): ExplorerEntry {
  return { id: '2', name: 'a.txt', path: '/srv/a.txt', size: KB, directory: false, ...(diff && { diff }), created: 0, modified: 0 }
}

describe('a file with several hard links', () => {
  beforeEach(() => resetStores())

  it('says how many, and says nothing for a file with one name', () => {
    show({ ...file(), links: 13 })
    expect(screen.getByText('13 hard links to this file; its size counts once in folder totals')).toBeInTheDocument()
    show(file())
    expect(screen.queryByText(/hard links/)).not.toBeInTheDocument()
  })
})

const tileValue = (label: string) => within(screen.getByRole('group', { name: label })).getAllByText(/./).at(-1)!.textContent
const tiles = () => tileLabels.map(tileValue)

function show(entry: ExplorerEntry) {
  ExplorerStore.getState().selectEntry(entry)
  render(<DetailsPanel />)
}

beforeEach(() => {
  resetStores()
  vi.mocked(invokeCommand).mockReset()
})

describe('DetailsPanel tiles', () => {
  it.each<[string, ExplorerEntry, string[]]>([
    ['a directory without comparison', directory(), ['4 KB', '-', '-', '3', '-', '-', '7', '-', '-']],
    [
      'a directory with 3 subdirectories that had 5',
      directory({ new_flag: false, deleted_flag: false, prevsize: 6 * KB, prevnumsubdir: 5, prevnumfiles: 4 }),
      ['4 KB', '6 KB', '-2 KB', '3', '5', '-2', '7', '4', '3'],
    ],
    [
      'a file, even with a comparison record',
      file({ new_flag: false, deleted_flag: false, prevsize: 512 }),
      ['1 KB', '512 B', '512 B', '0', '-', '-', '0', '-', '-'],
    ],
    [
      'a deleted directory: gone now, what it held before',
      directory({ new_flag: false, deleted_flag: true, prevsize: 0, prevnumsubdir: 0, prevnumfiles: 0 }),
      ['0 B', '4 KB', '-4 KB', '0', '3', '-3', '0', '7', '-7'],
    ],
  ])('%s', (_, entry, values) => {
    show(entry)
    expect(tiles()).toEqual(values)
  })
})

describe('DetailsPanel heading and dates', () => {
  it('names a directory with its kind and its local dates', () => {
    show(directory())
    expect(screen.getByRole('heading', { name: 'docs' })).toBeInTheDocument()
    expect(screen.getByText('Directory')).toBeInTheDocument()
    expect(within(screen.getByRole('group', { name: 'Created' })).getByText(new Date(Date.UTC(2025, 0, 5, 12)).toLocaleDateString())).toBeInTheDocument()
    expect(within(screen.getByRole('group', { name: 'Modified' })).getByText(new Date(Date.UTC(2025, 1, 6, 12)).toLocaleDateString())).toBeInTheDocument()
  })

  it('shows "N/A" for the scanned root, which has no dates', () => {
    ExplorerStore.getState().installScannedRoot(
      { meta: { size: 1, num_files: 0, num_subdir: 0, created: { secs_since_epoch: 5, nanos_since_epoch: 0 }, modified: { secs_since_epoch: 5, nanos_since_epoch: 0 } }, name: 'srv', id: '9' },
      '/srv',
    )
    render(<DetailsPanel />)
    expect(within(screen.getByRole('group', { name: 'Created' })).getByText('N/A')).toBeInTheDocument()
    expect(within(screen.getByRole('group', { name: 'Modified' })).getByText('N/A')).toBeInTheDocument()
  })

  it('shows the epoch, not "N/A", for a deleted entry dated 0', () => {
    show(file())
    expect(screen.getByText('File')).toBeInTheDocument()
    expect(within(screen.getByRole('group', { name: 'Created' })).getByText(new Date(0).toLocaleDateString())).toBeInTheDocument()
  })
})

describe('DetailsPanel path box', () => {
  it('copies the path exactly as shown', async () => {
    const user = userEvent.setup()
    show(file())
    await user.click(screen.getByRole('button', { name: 'Copy' }))
    await expect(navigator.clipboard.readText()).resolves.toBe('/srv/a.txt')
    expect(screen.getByText('/srv/a.txt')).toBeInTheDocument()
  })

  it('asks the file manager to reveal the entry, and lists a failure with the path, so the click is not silently lost', async () => {
    const failure = { user_error_string_desc: 'Failed to reveal /srv/a.txt: no file manager answered', library_generated_error_desc: 'N/A', err_code: 1 }
    vi.mocked(invokeCommand).mockRejectedValue(failure)
    const user = userEvent.setup()
    show(file())
    await user.click(screen.getByRole('button', { name: 'Reveal' }))
    expect(invokeCommand).toHaveBeenCalledWith('plugin:opener|reveal_item_in_dir', { path: '/srv/a.txt' })
    await vi.waitFor(() => expect(listedErrors()).toEqual([failure]))
    expect(ErrorStore.getState().currentBackendErrors[0].about).toBe('Reveal /srv/a.txt')
  })
})
