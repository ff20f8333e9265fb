// The rows the entry tree draws: the loaded tree flattened through its open folders.

import type { ExplorerEntry } from './entry'

/** One drawn row of the entry tree. */
export interface VisibleRow {
  entry: ExplorerEntry
  /** Absent for the top-level row. */
  parent?: ExplorerEntry
  /** 0 for the scanned root. */
  level: number
  open: boolean
}

/**
 * The rows of the tree from root down through every open directory, depth first, in list order.
 * Entries below the root for which `keep` answers false are left out with everything below them.
 */
export function visibleRows(
  root: ExplorerEntry,
  openIds: ReadonlySet<string>,
  keep: (entry: ExplorerEntry) => boolean = () => true,
): VisibleRow[] {
  const rows: VisibleRow[] = []
  const addRow = (entry: ExplorerEntry, parent: ExplorerEntry | undefined, level: number) => {
    const open = entry.children !== undefined && openIds.has(entry.id)
    rows.push({ entry, parent, level, open })
    return open
  }

  // One frame per open directory being listed, instead of recursion: a deep tree must not
  // overflow the call stack, and a directory of many files costs no frame per file.
  const frames: { directory: ExplorerEntry; level: number; next: number }[] = []
  if (addRow(root, undefined, 0)) frames.push({ directory: root, level: 1, next: 0 })
  while (frames.length > 0) {
    const frame = frames[frames.length - 1]
    const children = frame.directory.children!
    if (frame.next === children.length) {
      frames.pop()
      continue
    }
    const child = children[frame.next++]
    if (!keep(child)) continue
    if (addRow(child, frame.directory, frame.level)) frames.push({ directory: child, level: frame.level + 1, next: 0 })
  }
  return rows
}
