import { describe, expect, it } from 'vitest'
import {
  changeColour,
  changeMarkOf,
  changeOf,
  fileKindOf,
  grownColour,
  labelColour,
  shrunkColour,
  unchangedColour,
  type Rgb,
} from './treemap-colours'
import type { TreemapNode } from './treemap-layout'

describe('fileKindOf', () => {
  it.each([
    ['holiday.JPG', 'image'],
    ['film.mkv', 'video'],
    ['backup.tar.gz', 'archive'],
    ['report.pdf', 'document'],
    ['main.cc', 'code'],
    ['libc.so', 'binary'],
    ['places.sqlite', 'database'],
    ['.bashrc', 'other'],
    ['Makefile', 'other'],
    ['trailing.', 'other'],
    ['data.unknownext', 'other'],
  ])('%s is %s', (name, kind) => {
    expect(fileKindOf(name)).toBe(kind)
  })
})

const distance = (a: Rgb, b: Rgb) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2])

describe('changeColour', () => {
  it.each([
    ['no change', 0, 100, unchangedColour],
    ['no change in view at all', 5, 0, unchangedColour],
    ['the largest growth', 100, 100, grownColour],
    ['the largest shrinkage', -100, 100, shrunkColour],
    ['growth beyond the largest', 500, 100, grownColour],
  ])('%s', (_, change, largest, colour) => {
    expect(changeColour(change, largest)).toEqual(colour)
  })

  it('leans to the growth side for growth and the shrink side for shrinkage, more with more change', () => {
    const smallGrowth = changeColour(1, 100)
    const bigGrowth = changeColour(50, 100)
    const smallShrink = changeColour(-1, 100)
    expect(distance(smallGrowth, grownColour)).toBeLessThan(distance(smallGrowth, shrunkColour))
    expect(distance(smallShrink, shrunkColour)).toBeLessThan(distance(smallShrink, grownColour))
    expect(distance(bigGrowth, grownColour)).toBeLessThan(distance(smallGrowth, grownColour))
    // The smallest change is still visibly different from none.
    expect(distance(smallGrowth, unchangedColour)).toBeGreaterThan(20)
  })
})

describe('change of a node', () => {
  const node = (size: number, diff?: TreemapNode['diff']): TreemapNode => ({ name: 'x', path: '/x', size, directory: false, diff })
  it.each([
    ['without comparison', node(10), 0, undefined],
    ['grown', node(30, { new_flag: false, deleted_flag: false, prevsize: 10 }), 20, undefined],
    ['new', node(30, { new_flag: true, deleted_flag: false, prevsize: 0 }), 30, 'new'],
    ['deleted', node(30, { new_flag: false, deleted_flag: true, prevsize: 0 }), -30, 'deleted'],
  ])('%s', (_, entry, change, mark) => {
    expect(changeOf(entry)).toBe(change)
    expect(changeMarkOf(entry)).toBe(mark)
  })
})

describe('labelColour', () => {
  it.each([
    [[240, 228, 66] as Rgb, 'rgb(20 20 20)'],
    [[52, 136, 206] as Rgb, 'rgb(245 245 245)'],
  ])('on %o is %s', (face, text) => {
    expect(labelColour(face)).toBe(text)
  })
})
