// treemap_layout's lean answer read straight into typed arrays: its columns of numbers are most
// of its bytes, and JSON.parse would first make an array of boxed numbers of each, to be copied
// and then collected.

const columns = [
  ['boxes', Int32Array],
  ['runs', Int32Array],
  ['kind', Uint8Array],
  ['flags', Uint8Array],
] as const

type Column = Int32Array | Uint8Array
type ColumnKind = typeof Int32Array | typeof Uint8Array

/**
 * The integers of a JSON array from `at` (just past its "[") and where it ends (its "]"); null
 * when it holds anything else, or a number its typed array cannot hold.
 */
function readIntegers(text: string, at: number, Kind: ColumnKind): [Column, number] | null {
  const [low, high] = Kind === Uint8Array ? [0, 255] : [-2147483648, 2147483647]
  let values: Column = new Kind(1024)
  let count = 0
  let i = at
  let c = text.charCodeAt(i)
  while (c === 32 || c === 10 || c === 13 || c === 9) c = text.charCodeAt(++i)
  if (c === 93) return [values.subarray(0, 0), i]
  for (;;) {
    while (c === 32 || c === 10 || c === 13 || c === 9) c = text.charCodeAt(++i)
    const negative = c === 45
    if (negative) c = text.charCodeAt(++i)
    if (c < 48 || c > 57) return null
    let value = 0
    while (c >= 48 && c <= 57) {
      value = value * 10 + (c - 48)
      c = text.charCodeAt(++i)
    }
    if (negative) value = -value
    if (value < low || value > high || c === 46 || c === 101 || c === 69) return null
    if (count === values.length) {
      const grown: Column = new Kind(2 * count)
      grown.set(values)
      values = grown
    }
    values[count++] = value
    while (c === 32 || c === 10 || c === 13 || c === 9) c = text.charCodeAt(++i)
    if (c === 93) return [values.subarray(0, count), i]
    if (c !== 44) return null
    c = text.charCodeAt(++i)
  }
}

/**
 * Reads a command's outcome as JSON.parse does, with the number columns of a map in its answer
 * (boxes, runs, kind, flags) as typed arrays. A key is found by its quoted name followed by ":[",
 * which a JSON string cannot hold unescaped, so names in the answer never mislead it.
 */
export function readTreemapOutcome(text: string): unknown {
  const found: { name: string; start: number; end: number; values: Column }[] = []
  for (const [name, Kind] of columns) {
    const key = `"${name}":[`
    const at = text.indexOf(key)
    if (at < 0) continue
    const read = readIntegers(text, at + key.length, Kind)
    if (read === null) return JSON.parse(text)
    found.push({ name, start: at + key.length, end: read[1], values: read[0] })
  }
  if (found.length === 0) return JSON.parse(text)
  found.sort((a, b) => a.start - b.start)
  // The rest, with those arrays left empty, is small: JSON.parse reads it.
  let rest = ''
  let from = 0
  for (const column of found) {
    rest += text.slice(from, column.start)
    from = column.end
  }
  rest += text.slice(from)
  const outcome = JSON.parse(rest) as { ok?: Record<string, unknown> }
  const answer = outcome.ok
  if (answer === null || typeof answer !== 'object') return JSON.parse(text)
  for (const column of found) answer[column.name] = column.values
  return outcome
}
