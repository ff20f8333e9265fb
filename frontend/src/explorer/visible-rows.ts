import type { ExplorerEntry } from './entry'

/** One drawn row of the entry tree. */
export interface VisibleRow {
  entry: ExplorerEntry
  /** Absent for the top-level row. */
  parent?: ExplorerEntry
  /** 0 for the scanned root. */
  level: number
  open: boolean
  /**
   * The entry's id, made unique: files whose paths are not valid Unicode all share one id, and
   * each later row with an id already seen gets its occurrence number appended.
   */
  key: string
}

/** The rows of the tree from root down through every open directory, depth first, in list order. */
export function visibleRows(root: ExplorerEntry, openIds: ReadonlySet<string>): VisibleRow[] {
  const rows: VisibleRow[] = []
  const seen = new Map<string, number>()
  const uniqueKey = (id: string) => {
    const count = seen.get(id) ?? 0
    seen.set(id, count + 1)
    return count === 0 ? id : `${id}#${count}`
  }
  // An explicit stack: a deep tree must not overflow the call stack.
  const stack: { entry: ExplorerEntry; parent?: ExplorerEntry; level: number }[] = [{ entry: root, level: 0 }]
  while (stack.length > 0) {
    const { entry, parent, level } = stack.pop()!
    const open = entry.children !== undefined && openIds.has(entry.id)
    rows.push({ entry, parent, level, open, key: uniqueKey(entry.id) })
    if (!open) continue
    const children = entry.children!
    for (let index = children.length - 1; index >= 0; index--) {
      stack.push({ entry: children[index], parent: entry, level: level + 1 })
    }
  }
  return rows
}
