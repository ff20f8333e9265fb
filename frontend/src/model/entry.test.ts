import { describe, expect, it } from 'vitest'
import type { FileView } from '../bridge/wire'
import { fileEntryFromView } from './entry'

const at = { secs_since_epoch: 0, nanos_since_epoch: 0 }
const view = (links?: number): FileView => ({
  id: '7',
  name: 'driver.so',
  meta: { size: 25, created: at, modified: at, ...(links === undefined ? {} : { links }) },
})

describe('the hard-link count of a file', () => {
  it.each([
    [13, 13],
    [1, undefined],
    [undefined, undefined],
  ])('meta.links %s gives links %s', (links, expected) => {
    expect(fileEntryFromView(view(links), '/lib').links).toBe(expected)
  })
})
