import { describe, expect, it } from 'vitest'
import { catalogueOf, recordsOf, snapshotInfo } from '../test/wire-records'
import { listedStem, withStems } from './snapshot-list'

describe('withStems', () => {
  const plain = snapshotInfo('R', 202501051507, 100)
  const rooted = snapshotInfo('h', 202602051507, 200, '/home/ann')

  it('keeps the catalogue order and takes each stem and root from the record of the same name parts', () => {
    // The records come newest first, the catalogue in folder order.
    expect(withStems(catalogueOf([plain, rooted]), recordsOf([plain, rooted]))).toEqual([plain, rooted])
  })

  it('never forms a stem: the record says it, even where the parts would spell another', () => {
    const [record] = recordsOf([plain])
    const listed = withStems(catalogueOf([plain]), [{ ...record, stem: 'R_202501051507_0100' }])
    expect(listed.map((info) => info.stem)).toEqual(['R_202501051507_0100'])
  })

  it('pairs equal name parts once each and leaves out what only one answer holds', () => {
    const [record] = recordsOf([plain])
    const twin = { ...record, stem: 'R_202501051507_100 twin' }
    const gone = snapshotInfo('C', 202401010000, 5)
    expect(withStems(catalogueOf([plain, plain, gone]), [record, twin]).map((info) => info.stem)).toEqual([
      'R_202501051507_100',
      'R_202501051507_100 twin',
    ])
    expect(withStems(catalogueOf([plain]), recordsOf([plain, rooted]))).toEqual([plain])
  })
})

it('listedStem keeps a selection only while its snapshot is listed', () => {
  const list = [snapshotInfo('R', 202501051507, 100)]
  expect(listedStem('R_202501051507_100', list)).toBe('R_202501051507_100')
  expect(listedStem('R_202501051507_1', list)).toBe('')
  expect(listedStem(null, list)).toBe('')
})
