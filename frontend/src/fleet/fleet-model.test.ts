import { describe, expect, it } from 'vitest'
import type { FleetFolder, FleetHistory, FleetHost, FleetRoot } from '../bridge/wire'
import { canExpand, fullInText, historyPoints, hostRow, previousStem, treeRows } from './fleet-model'

const root = (over: Partial<FleetRoot>): FleetRoot => ({
  path: '/',
  snapshots: 3,
  last_snapshot: 's',
  last_time: '2026-01-01T00:00:00Z',
  size: 0,
  disk_total: null,
  disk_free: null,
  growth_per_week: null,
  full_in_days: null,
  ...over,
})
const host = (roots: FleetRoot[]): FleetHost => ({ host_name: 'web-01', machine_id: 'm', last_push: '2026-01-01T00:00:00Z', roots })

describe('hostRow', () => {
  it('sums used space and pace, takes the newest snapshot and the disk that fills first', () => {
    const row = hostRow(
      host([
        root({ path: '/', size: 100, last_time: '2026-01-02T00:00:00Z', disk_free: 50, growth_per_week: 10, full_in_days: 40 }),
        root({ path: '/srv', size: 300, last_time: '2026-01-05T08:00:00Z', disk_free: 900, growth_per_week: -4, full_in_days: 12 }),
        root({ path: '/home/ann', size: 7, last_time: '2025-12-30T00:00:00Z' }),
      ]),
    )
    expect(row).toMatchObject({ lastTime: '2026-01-05T08:00:00Z', used: 407, growthPerWeek: 6, fullInDays: 12, free: 900 })
  })

  it.each([
    ['no disk and no pace', [root({ size: 5 })], { free: null, growthPerWeek: null, fullInDays: null }],
    ['a disk not filling: its free space, least first', [root({ disk_free: 70 }), root({ disk_free: 20 })], { free: 20, fullInDays: null }],
    ['a root without a pace does not zero the others', [root({ growth_per_week: 0 }), root({})], { growthPerWeek: 0 }],
  ])('with %s', (_, roots, expected) => {
    expect(hostRow(host(roots))).toMatchObject(expected)
  })

  it('has no last snapshot without roots', () => {
    expect(hostRow(host([]))).toMatchObject({ lastTime: null, used: 0 })
  })
})

it.each([
  [null, '\u2014'],
  [-3, '\u2014'],
  [0.4, 'under a day'],
  [1.2, '1 day'],
  [9.6, '10 days'],
  [800, 'over 2 years'],
])('full in %s days reads %s', (days, text) => {
  expect(fullInText(days)).toBe(text)
})

const history: FleetHistory = {
  host_name: 'web-01',
  root: '/data',
  path: '/data/new',
  points: [
    { snapshot: 'a', time: '2026-01-01T00:00:00Z', size: null },
    { snapshot: 'b', time: '2026-01-02T00:00:00Z', size: 10 },
    { snapshot: 'c', time: '2026-01-03T00:00:00Z', size: 0 },
  ],
}

it('charts the snapshots in which the folder existed, an empty folder included', () => {
  expect(historyPoints(history)).toEqual([
    { timestamp: Date.UTC(2026, 0, 2), sizeBytes: 10 },
    { timestamp: Date.UTC(2026, 0, 3), sizeBytes: 0 },
  ])
})

it.each([
  ['c', 'b'],
  ['b', 'a'],
  ['a', null],
  ['gone', null],
])('compares %s with %s at first', (stem, before) => {
  expect(previousStem(history, stem)).toBe(before)
})

const folder = (path: string, over: Partial<FleetFolder> = {}): FleetFolder => ({
  name: path.split('/').pop()!,
  path,
  size: 1,
  folders: 1,
  files: 0,
  ...over,
})

describe('treeRows', () => {
  const top = [folder('/d/a'), folder('/d/b')]
  const loaded = new Map([
    ['/d/a', [folder('/d/a/x'), folder('/d/a/y')]],
    ['/d/a/x', [folder('/d/a/x/deep')]],
  ])
  const rows = (expanded: string[]) => treeRows(top, loaded, new Set(expanded)).map((r) => `${r.depth} ${r.folder.path}${r.loading ? ' …' : ''}`)

  it('shows the children of expanded folders under them, in order', () => {
    expect(rows(['/d/a', '/d/a/x'])).toEqual(['0 /d/a', '1 /d/a/x', '2 /d/a/x/deep', '1 /d/a/y', '0 /d/b'])
  })

  it('hides what is below a collapsed folder even when it was expanded and loaded', () => {
    expect(rows(['/d/a/x'])).toEqual(['0 /d/a', '0 /d/b'])
  })

  it('marks an expanded folder whose children are on their way', () => {
    expect(rows(['/d/b'])).toEqual(['0 /d/a', '0 /d/b …'])
  })
})

it.each([
  ['with subfolders', { folders: 2 }, true],
  ['without, unchanged', { folders: 0 }, false],
  ['without, new', { folders: 0, kind: 'new' as const }, false],
  ['without now, shrunk: they may have been deleted', { folders: 0, kind: 'shrunk' as const }, true],
  ['deleted, with subfolders before', { folders: 3, size: null, kind: 'deleted' as const }, true],
  ['deleted, without subfolders before', { folders: 0, size: null, kind: 'deleted' as const }, false],
])('a folder %s can be expanded: %s', (_, over, expected) => {
  expect(canExpand(folder('/d/a', over))).toBe(expected)
})
