// The File types table's order and colours: pure, so the table only draws.

import type { FileTypeTotal } from '../bridge/wire'
import { fileKindColours, fileKindLabels, fileKindOf, type Rgb } from '../treemap/treemap-colours'

export type FileTypeColumn = 'type' | 'size' | 'count' | 'share'

export interface FileTypeSort {
  column: FileTypeColumn
  descending: boolean
}

/** The treemap colours a file by its kind: the type's row uses the same colour and kind name. */
export function typeKind(type: string): { colour: Rgb; label: string } {
  // A type is an extension with its dot (".iso") or "no extension", which has none.
  const kind = type.startsWith('.') ? fileKindOf(`x${type}`) : 'other'
  return { colour: fileKindColours[kind], label: fileKindLabels[kind] }
}

/** The rows in the chosen order; ties by size, then by type, so the order never jumps. */
export function sortedTypes(types: readonly FileTypeTotal[], sort: FileTypeSort): FileTypeTotal[] {
  const sign = sort.descending ? -1 : 1
  const key = (t: FileTypeTotal) => (sort.column === 'count' ? t.count : sort.column === 'type' ? 0 : t.size)
  return [...types].sort((a, b) => {
    if (sort.column === 'type') {
      const byName = a.type < b.type ? -1 : a.type > b.type ? 1 : 0
      if (byName !== 0) return sign * byName
    }
    const byKey = key(a) - key(b)
    if (byKey !== 0) return sign * byKey
    if (b.size !== a.size) return b.size - a.size
    return a.type < b.type ? -1 : a.type > b.type ? 1 : 0
  })
}

/** A click on a column's heading: the same column turns around; another starts the way it reads best. */
export function nextSort(current: FileTypeSort, column: FileTypeColumn): FileTypeSort {
  if (current.column === column) return { column, descending: !current.descending }
  return { column, descending: column !== 'type' }
}
