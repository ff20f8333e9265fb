import { expect, it } from 'vitest'
import { leanAnswer } from '../treemap/test-answers'
import { readTreemapOutcome } from './read-treemap'

/** The outcome with its typed arrays as plain ones, to compare with JSON.parse's. */
const plain = (outcome: unknown) => JSON.parse(JSON.stringify(outcome, (_, value: unknown) => (ArrayBuffer.isView(value) ? Array.from(value as Uint8Array) : value)))

const lean = JSON.stringify({ ok: leanAnswer })
const spacedColumns = lean.replace(/,/g, ' ,\n ').replace(/\[/g, '[ ')
// Keys spaced from their arrays are not looked for: JSON.parse reads the whole.
const spaced = JSON.stringify({ ok: leanAnswer }, null, 2)
// Names and an error text that spell a column's key inside a string.
const trickyNames = JSON.stringify({ ok: { ...leanAnswer, names: ['"boxes":[1,2]', 'kind":[', ''], named: [0, 1, 4], sizes: [1, 2, 3] } })
const compared = JSON.stringify({ ok: { ...leanAnswer, changes: [-5000000000, 0, 7, -1, 2] } })
const empty = JSON.stringify({ ok: { ...leanAnswer, count: 0, boxes: [], runs: [], kind: [], flags: [], named: [], names: [], sizes: [], merged: [] } })
const failed = JSON.stringify({ err: { kind: 'NotFound', message: 'no "boxes":[ here' } })
// Numbers a typed column cannot hold exactly: read as JSON.parse reads them.
const outOfRange = JSON.stringify({ ok: { ...leanAnswer, flags: [1, 300, 0, 0, 2] } })
const fractions = JSON.stringify({ ok: { ...leanAnswer, boxes: [0.5, 0, 6, 6, 6, 0, 4, 3, 6, 3, 4, 3, 1, 1, 4, 3, 1, 4, 4, 1e3] } })

it.each([
  ['a lean answer', lean, true],
  ['with white space inside its columns', spacedColumns, true],
  ['with white space after its keys', spaced, false],
  ['with names that spell a key', trickyNames, true],
  ['compared, with changes beyond 32 bits', compared, true],
  ['of an empty folder', empty, true],
  ['an error', failed, false],
  ['a column with a number beyond its typed array', outOfRange, false],
  ['a column with numbers not whole', fractions, false],
])('reads %s as JSON.parse does', (_, text, typed) => {
  const outcome = readTreemapOutcome(text) as { ok?: Record<string, unknown> }
  expect(plain(outcome)).toEqual(JSON.parse(text))
  if (!typed) return
  expect(outcome.ok?.boxes).toBeInstanceOf(Int32Array)
  expect(outcome.ok?.runs).toBeInstanceOf(Int32Array)
  expect(outcome.ok?.kind).toBeInstanceOf(Uint8Array)
  expect(outcome.ok?.flags).toBeInstanceOf(Uint8Array)
})

it('reads a column longer than its first buffer', () => {
  const count = 5000
  const boxes = Array.from({ length: 4 * count }, (_, i) => (i % 7) - 3)
  const outcome = readTreemapOutcome(JSON.stringify({ ok: { lean: true, count, boxes } })) as { ok: { boxes: Int32Array } }
  expect(Array.from(outcome.ok.boxes)).toEqual(boxes)
})
