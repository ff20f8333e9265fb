// What a key does in the entry tree.

import type { VisibleRow } from './visible-rows'

/** The rows as read here: a plain list, or a RowList that makes them as they are read. */
type Rows = { readonly length: number; at(index: number): VisibleRow | undefined }

export type TreeKeyAction =
  | { kind: 'select'; index: number }
  | { kind: 'open'; index: number }
  | { kind: 'close'; index: number }
  | { kind: 'click'; index: number }

function parentIndex(rows: Rows, index: number): number {
  const level = rows.at(index)!.level
  for (let above = index - 1; above >= 0; above--) if (rows.at(above)!.level < level) return above
  return index
}

/**
 * What a key does to the tree, from the selected row (-1 when none): arrows move the selection
 * and open or close directories the way tree views do; Enter acts as a click.
 */
export function treeKeyAction(
  rows: Rows,
  selected: number,
  key: string,
  rowsPerPage: number,
): TreeKeyAction | null {
  const last = rows.length - 1
  if (last < 0) return null
  const handled = ['ArrowDown', 'ArrowUp', 'ArrowRight', 'ArrowLeft', 'Home', 'End', 'PageDown', 'PageUp', 'Enter']
  if (!handled.includes(key)) return null
  if (selected < 0 || selected > last) return { kind: 'select', index: 0 }

  const row = rows.at(selected)!
  const isDirectory = row.entry.children !== undefined
  switch (key) {
    case 'ArrowDown':
      return { kind: 'select', index: Math.min(selected + 1, last) }
    case 'ArrowUp':
      return { kind: 'select', index: Math.max(selected - 1, 0) }
    case 'Home':
      return { kind: 'select', index: 0 }
    case 'End':
      return { kind: 'select', index: last }
    case 'PageDown':
      return { kind: 'select', index: Math.min(selected + rowsPerPage, last) }
    case 'PageUp':
      return { kind: 'select', index: Math.max(selected - rowsPerPage, 0) }
    case 'ArrowRight':
      if (isDirectory && !row.open) return { kind: 'open', index: selected }
      if (row.open && selected < last && rows.at(selected + 1)!.level > row.level) return { kind: 'select', index: selected + 1 }
      return null
    case 'ArrowLeft':
      if (row.open) return { kind: 'close', index: selected }
      return { kind: 'select', index: parentIndex(rows, selected) }
    default:
      return { kind: 'click', index: selected }
  }
}
