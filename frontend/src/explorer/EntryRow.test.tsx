import { render, screen } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import type { EntryChange, ExplorerEntry } from '../model/entry'
import { EntryRow, mountText, shareOfParent } from './EntryRow'
import type { VisibleRow } from '../model/visible-rows'

const KB = 1024

function entry(size: number, diff?: EntryChange, directory = false): ExplorerEntry {
  return { id: 'x', name: 'x', path: '/x', size, directory, ...(directory && { children: [] }), ...(diff && { diff }) }
}
const change = (prevsize: number, flags: Partial<EntryChange> = {}): EntryChange => ({
  new_flag: false,
  deleted_flag: false,
  prevsize,
  ...flags,
})

function renderRow(shown: ExplorerEntry) {
  render(<EntryRow row={{ entry: shown, level: 1, open: false }} selected={false} domId="r" style={{}} onClick={vi.fn()} onHover={vi.fn()} />)
  const [, size, prev, changeCell] = screen.getAllByRole('gridcell')
  return { size, prev, change: changeCell }
}

describe('EntryRow figures', () => {
  it.each([
    ['without comparison', entry(KB), ['1 KB', '-', '-'], 'text-figure-muted'],
    ['grown', entry(3 * KB, change(KB)), ['3 KB', '1 KB', '2 KB'], 'text-change-grew'],
    ['shrunk', entry(KB, change(3 * KB)), ['1 KB', '3 KB', '-2 KB'], 'text-change-shrank'],
    ['unchanged', entry(KB, change(KB)), ['1 KB', '1 KB', '0 B'], 'text-figure-muted'],
    ['new', entry(KB, change(0, { new_flag: true })), ['1 KB', '0 B', '1 KB'], 'text-change-grew'],
    ['deleted: gone now, its stored size before', entry(2 * KB, change(0, { deleted_flag: true }), true), ['0 B', '2 KB', '-2 KB'], 'text-change-shrank'],
  ])('%s', (_, shown, texts, changeColour) => {
    const cells = renderRow(shown)
    expect([cells.size, cells.prev, cells.change].map((cell) => cell.textContent)).toEqual(texts)
    expect(cells.change).toHaveClass(changeColour)
  })
})

describe('EntryRow status', () => {
  it.each([
    ['new', change(0, { new_flag: true }), 'bg-row-new', 'text-entry-name'],
    ['deleted', change(0, { deleted_flag: true }), 'bg-row-deleted', 'text-entry-deleted'],
  ])('a %s entry has its tint, dot and name colour', (status, diff, tint, nameColour) => {
    renderRow(entry(KB, diff))
    expect(screen.getByRole('img', { name: status })).toBeInTheDocument()
    expect(screen.getByRole('row').lastElementChild).toHaveClass(tint)
    expect(screen.getByText('x')).toHaveClass(nameColour)
  })

  it('an unchanged entry has no dot', () => {
    renderRow(entry(KB, change(KB)))
    expect(screen.queryByRole('img')).toBeNull()
  })
})

describe('shareOfParent', () => {
  const row = (size: number, parentSize?: number): VisibleRow => ({
    entry: entry(size),
    parent: parentSize === undefined ? undefined : entry(parentSize, undefined, true),
    level: parentSize === undefined ? 0 : 1,
    open: false,
  })

  it.each([
    ['the top-level row is full', row(5), 100],
    ['a quarter of its parent', row(25, 100), 25],
    ['nothing of its parent', row(0, 100), 0],
    ['larger than its parent (a deleted placeholder) stays within the bar', row(300, 100), 100],
    ['a parent of size 0 gives a full bar', row(0, 0), 100],
  ])('%s', (_, shown, percent) => {
    expect(shareOfParent(shown)).toBe(percent)
  })
})

describe('mountText', () => {
  const at = { device: '8:17', fs_type: 'ext4', path: '/srv/m' }
  it.each([
    [{ ...at, kind: 'other_device', source: '/dev/sdb1' }, 'mount point: /dev/sdb1 (ext4), not scanned'],
    [{ ...at, kind: 'bind', source: '/dev/sda2' }, 'mount point: /dev/sda2 (ext4), bind mount'],
    [{ ...at, kind: 'repeat', source: '/dev/sda2' }, 'mount point: /dev/sda2 (ext4), a folder already counted'],
    [{ ...at, kind: 'other_device', source: '', fs_type: '' }, 'mount point: device 8:17, not scanned'],
    [{ ...at, kind: 'other_device', source: '/dev/sdb1', entered: true }, 'mount point: /dev/sdb1 (ext4), scanned'],
  ] as const)('%o reads %s', (mount, text) => {
    expect(mountText(mount)).toBe(text)
  })

  it('shows the mount on the row of a folder that would otherwise read as an empty 0 B folder', () => {
    const mount = { ...at, kind: 'other_device' as const, source: '/dev/sdb1' }
    render(
      <EntryRow
        row={{ entry: { id: '1', name: 'usb', path: '/srv/usb', size: 0, directory: true, children: [], mount }, level: 1, open: false }}
        selected={false}
        domId="m"
        style={{}}
        onClick={vi.fn()}
        onHover={vi.fn()}
      />,
    )
    expect(screen.getByTestId('mount-badge').textContent).toBe('mount point: /dev/sdb1 (ext4), not scanned')
  })
})
