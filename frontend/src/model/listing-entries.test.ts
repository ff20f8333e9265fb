import { describe, expect, it } from 'vitest'
import { entriesOfListing } from './listing-entries'
import type { DirView, FileView } from '../bridge/wire'

const t = (secs: number, nanos: number) => ({ secs_since_epoch: secs, nanos_since_epoch: nanos })

// Each row as the backend writes it beside the record of the object form it stands for.
const dirs: [unknown[], DirView][] = [
  [
    ['docs', '123', 900, 4, 2, 1700000000, 5, 1700000100, 999999999],
    { meta: { size: 900, num_files: 4, num_subdir: 2, created: t(1700000000, 5), modified: t(1700000100, 999999999) }, name: 'docs', id: '123' },
  ],
  [
    ['old', '-77', 0, 1, 0, 0, 0, 0, 0, false, true, 300, 3, 1],
    {
      meta: {
        size: 0,
        num_files: 1,
        num_subdir: 0,
        created: t(0, 0),
        modified: t(0, 0),
        diff: { new_dir_flag: false, deleted_dir_flag: true, previous_size: 300, prev_num_files: 3, prev_num_subdir: 1 },
      },
      name: 'old',
      id: '-77',
    },
  ],
]

const files: [unknown[], FileView][] = [
  [['a.txt', '18446744073709551615', 10, 1, 2, 3, 4, 1], { meta: { size: 10, created: t(1, 2), modified: t(3, 4) }, name: 'a.txt', id: '18446744073709551615' }],
  [['linked', '9', 7, 1, 2, 3, 4, 3], { meta: { size: 7, created: t(1, 2), modified: t(3, 4), links: 3 }, name: 'linked', id: '9' }],
  [
    ['grew', '8', 70, 1, 2, 3, 4, 1, false, false, 20],
    {
      meta: { size: 70, created: t(1, 2), modified: t(3, 4), diff: { new_file_flag: false, deleted_file_flag: false, previous_size: 20 } },
      name: 'grew',
      id: '8',
    },
  ],
]

describe('entriesOfListing', () => {
  it('makes of every row the entry its record of the object form makes', () => {
    const fromRows = entriesOfListing({ subdirviews: dirs.map(([row]) => row), files: files.map(([row]) => row) }, '/srv')
    const fromRecords = entriesOfListing({ subdirviews: dirs.map(([, view]) => view), files: files.map(([, view]) => view) }, '/srv')
    expect(fromRows).toStrictEqual(fromRecords)
    expect(fromRows.map((entry) => entry.path)).toEqual(['/srv/docs', '/srv/old', '/srv/a.txt', '/srv/linked', '/srv/grew'])
  })

  it('keeps the comparison, the dates and the links of a row', () => {
    const [, old, , linked, grew] = entriesOfListing({ subdirviews: dirs.map(([row]) => row), files: files.map(([row]) => row) }, '/srv')
    expect(old.diff).toEqual({ new_flag: false, deleted_flag: true, prevsize: 300, prevnumfiles: 3, prevnumsubdir: 1 })
    expect(grew.diff).toEqual({ new_flag: false, deleted_flag: false, prevsize: 20 })
    expect([grew.created, grew.modified]).toEqual([1000, 3000])
    expect(linked.links).toBe(3)
    expect(grew).not.toHaveProperty('links')
  })

  it('marks the folders where a mount begins, in both forms, and no other entry', () => {
    const mount = { kind: 'other_device' as const, device: '8:17', source: '/dev/sdb1', fs_type: 'vfat', path: '/srv/docs' }
    const rows = entriesOfListing(
      { subdirviews: dirs.map(([row]) => row), files: files.map(([row]) => row), mounts: { '123': mount } },
      '/srv',
    )
    const records = entriesOfListing(
      { subdirviews: dirs.map(([, view]) => (view.id === '123' ? { ...view, mount } : view)), files: files.map(([, view]) => view) },
      '/srv',
    )
    for (const entries of [rows, records]) {
      expect(entries[0].mount).toEqual(mount)
      expect(entries.slice(1).some((entry) => 'mount' in entry)).toBe(false)
    }
  })
})
