// Sorting the loaded tree by name, size or change.

import type { ExplorerEntry } from './entry'

export type SortColumn = 'name' | 'size' | 'change'
export type SortDirection = 'asc' | 'desc'

/** The backend lists children largest first, which is already this order. */
export function isBackendOrder(column: SortColumn, direction: SortDirection): boolean {
  return column === 'size' && direction === 'desc'
}

const nameCollator = new Intl.Collator()

/** Growth as a signed byte count; a deleted entry counts its vanished size as shrinkage. */
export function sizeChangeOf(entry: ExplorerEntry): number {
  const diff = entry.diff
  if (!diff) return 0
  const size = entry.size ?? 0
  const prevsize = diff.prevsize ?? 0
  return diff.deleted_flag ? prevsize - size : size - prevsize
}

function compareBy(column: SortColumn, a: ExplorerEntry, b: ExplorerEntry): number {
  switch (column) {
    case 'name':
      return nameCollator.compare(a.name, b.name)
    case 'size':
      return (a.size ?? 0) - (b.size ?? 0)
    case 'change':
      // Growth and shrinkage rank together by how much changed.
      return Math.abs(sizeChangeOf(a)) - Math.abs(sizeChangeOf(b))
  }
}

/** Sorts every loaded level below entry in place; directories always precede files. */
export function sortTree(entry: ExplorerEntry, column: SortColumn, direction: SortDirection) {
  const children = entry.children
  if (!children || children.length === 0) return
  const sign = direction === 'asc' ? 1 : -1
  children.sort((a, b) => {
    if (a.directory !== b.directory) return a.directory ? -1 : 1
    return sign * compareBy(column, a, b)
  })
  for (const child of children) sortTree(child, column, direction)
}
