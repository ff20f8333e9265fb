import { describe, expect, it } from 'vitest'
import { expandListing } from './compact-listing'
import type { DirView, FileView } from './wire'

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

describe('expandListing', () => {
  it('turns every row back into the record of the object form', () => {
    expect(expandListing({ subdirviews: dirs.map(([row]) => row), files: files.map(([row]) => row) })).toEqual({
      subdirviews: dirs.map(([, view]) => view),
      files: files.map(([, view]) => view),
    })
  })

  it('passes records of the object form through', () => {
    const listing = { subdirviews: dirs.map(([, view]) => view), files: files.map(([, view]) => view) }
    expect(expandListing(listing)).toEqual(listing)
  })
})
