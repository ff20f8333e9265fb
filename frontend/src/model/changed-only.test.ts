import { describe, expect, it } from 'vitest'
import type { EntryChange, ExplorerEntry } from './entry'
import { isChanged } from './changed-only'

const change = (fields: Partial<EntryChange>): EntryChange => ({ new_flag: false, deleted_flag: false, prevsize: 10, ...fields })
const entry = (fields: Partial<ExplorerEntry>): ExplorerEntry => ({ id: 'e', name: 'e', path: '/e', size: 10, directory: false, ...fields })
const folder = (diff: EntryChange): ExplorerEntry =>
  entry({ directory: true, children: [], numsubdir: 2, numsubfiles: 3, diff })

describe('isChanged', () => {
  it.each([
    ['an entry without comparison', entry({}), true],
    ['a file of the same size', entry({ diff: change({}) }), false],
    ['a file of another size', entry({ diff: change({ prevsize: 4 }) }), true],
    ['a new empty file', entry({ size: 0, diff: change({ new_flag: true, prevsize: 0 }) }), true],
    ['a deleted file', entry({ diff: change({ deleted_flag: true, prevsize: 0 }) }), true],
    ['a folder with the same size and counts', folder(change({ prevnumsubdir: 2, prevnumfiles: 3 })), false],
    ['a folder of the same size with a file more', folder(change({ prevnumsubdir: 2, prevnumfiles: 2 })), true],
    ['a folder of the same size with a folder less', folder(change({ prevnumsubdir: 3, prevnumfiles: 3 })), true],
  ])('%s: %s', (_, subject, changed) => {
    expect(isChanged(subject)).toBe(changed)
  })
})
