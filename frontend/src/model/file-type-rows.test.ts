import { describe, expect, it } from 'vitest'
import { nextSort, sortedTypes, typeKind } from './file-type-rows'
import { fileKindColours } from '../treemap/treemap-colours'

const types = [
  { type: '.iso', size: 900, count: 1, share: 0.6 },
  { type: '.txt', size: 300, count: 40, share: 0.2 },
  { type: 'no extension', size: 300, count: 2, share: 0.2 },
  { type: '.so', size: 0, count: 3, share: 0 },
]

describe('sortedTypes', () => {
  it.each([
    ['size', true, ['.iso', '.txt', 'no extension', '.so']],
    ['size', false, ['.so', '.txt', 'no extension', '.iso']],
    ['count', true, ['.txt', '.so', 'no extension', '.iso']],
    ['type', false, ['.iso', '.so', '.txt', 'no extension']],
    ['type', true, ['no extension', '.txt', '.so', '.iso']],
    ['share', true, ['.iso', '.txt', 'no extension', '.so']],
  ] as const)('by %s, descending %s', (column, descending, order) => {
    expect(sortedTypes(types, { column, descending }).map((t) => t.type)).toEqual(order)
  })
})

describe('nextSort', () => {
  it.each([
    [{ column: 'size', descending: true }, 'size', { column: 'size', descending: false }],
    [{ column: 'size', descending: true }, 'type', { column: 'type', descending: false }],
    [{ column: 'type', descending: false }, 'count', { column: 'count', descending: true }],
  ] as const)('from %j a click on %s gives %j', (current, column, next) => {
    expect(nextSort(current, column)).toEqual(next)
  })
})

describe('typeKind', () => {
  it.each([
    ['.iso', 'archive'],
    ['.so', 'binary'],
    ['.JPG', 'image'],
    ['no extension', 'other'],
    ['.unknown', 'other'],
  ] as const)('colours %s as the treemap colours %s', (type, kind) => {
    expect(typeKind(type).colour).toEqual(fileKindColours[kind])
  })
})
