import { describe, expect, it } from 'vitest'
import { itemsText, modifiedText, shareText } from './table-cells'

describe('shareText', () => {
  it.each([
    [50, 200, '25.0 %'],
    [200, 200, '100.0 %'],
    [1, 3, '33.3 %'],
    [0, 0, '-'],
    [5, undefined, '-'],
    [-3, 10, '0.0 %'],
  ])('%d of %s reads %s', (size, parent, text) => {
    expect(shareText(size, parent)).toBe(text)
  })
})

describe('itemsText', () => {
  it.each([
    [undefined, '-'],
    [0, '0'],
    [30000, '30,000'],
  ])('%s reads %s', (items, text) => {
    expect(itemsText(items)).toBe(text)
  })
})

describe('modifiedText', () => {
  it('writes the local date and minute', () => {
    expect(modifiedText(new Date(2025, 0, 5, 15, 7, 59).getTime())).toBe('2025-01-05 15:07')
    expect(modifiedText(undefined)).toBe('-')
  })
})
