// The rows the entry tree draws: the loaded tree flattened through its open folders. A paged
// folder's children are a run of places, each drawn from its page or as pending.

import type { ExplorerEntry } from './entry'
import { entryAt, PAGE_ROWS, pageOf, pendingEntry, type PagedChildren } from './paged-children'

/** One drawn row of the entry tree. */
export interface VisibleRow {
  entry: ExplorerEntry
  /** Absent for the top-level row. */
  parent?: ExplorerEntry
  /** 0 for the scanned root. */
  level: number
  open: boolean
}

interface Block {
  start: number
  rows: VisibleRow[]
}

/** Places [from, from + count) of a paged folder's children. */
interface Run {
  start: number
  folder: ExplorerEntry & { paged: PagedChildren }
  level: number
  from: number
  count: number
}

type Segment = Block | Run

const isRun = (segment: Segment): segment is Run => 'folder' in segment

/** A page of a paged folder that rows on screen need. */
export interface WantedPage {
  folder: ExplorerEntry
  page: number
}

/** The drawn rows, made only as they are read: a paged folder of a million children costs a few segments. */
export class RowList {
  private readonly segments: Segment[] = []
  length = 0

  push(row: VisibleRow) {
    const last = this.segments.at(-1)
    if (last && !isRun(last)) last.rows.push(row)
    else this.segments.push({ start: this.length, rows: [row] })
    this.length++
  }

  pushRun(folder: Run['folder'], level: number, from: number, to: number) {
    if (to <= from) return
    this.segments.push({ start: this.length, folder, level, from, count: to - from })
    this.length += to - from
  }

  private segmentAt(index: number): Segment | undefined {
    let low = 0
    let high = this.segments.length - 1
    while (low < high) {
      const middle = (low + high + 1) >> 1
      if (this.segments[middle].start <= index) low = middle
      else high = middle - 1
    }
    return this.segments[low]
  }

  at(index: number): VisibleRow | undefined {
    if (index < 0 || index >= this.length) return undefined
    const segment = this.segmentAt(index)!
    if (!isRun(segment)) return segment.rows[index - segment.start]
    const place = segment.from + index - segment.start
    const entry = entryAt(segment.folder.paged, place) ?? pendingEntry(segment.folder, place)
    return { entry, parent: segment.folder, level: segment.level, open: false }
  }

  /** Where the entry with `id` is drawn; -1 when it is not, or its page is not kept. */
  indexOfId(id: string): number {
    for (const segment of this.segments) {
      if (!isRun(segment)) {
        const at = segment.rows.findIndex((row) => row.entry.id === id)
        if (at >= 0) return segment.start + at
        continue
      }
      const place = segment.folder.paged.places.get(id)
      if (place !== undefined && place >= segment.from && place < segment.from + segment.count)
        return segment.start + place - segment.from
    }
    return -1
  }

  /** Every row whose entry is loaded, in order; pending places are passed over. */
  *loaded(): Generator<VisibleRow> {
    for (const segment of this.segments) {
      if (!isRun(segment)) {
        yield* segment.rows
        continue
      }
      const { folder, level, from, count } = segment
      for (const [page, entries] of [...folder.paged.pages].sort(([a], [b]) => a - b))
        for (let at = 0; at < entries.length; at++) {
          const place = page * PAGE_ROWS + at
          if (place >= from && place < from + count) yield { entry: entries[at], parent: folder, level, open: false }
        }
    }
  }

  /** The pages rows first..last need that are neither kept nor asked for. */
  missingPages(first: number, last: number): WantedPage[] {
    const wanted: WantedPage[] = []
    for (const segment of this.segments) {
      if (!isRun(segment)) continue
      const from = Math.max(first, segment.start)
      const to = Math.min(last, segment.start + segment.count - 1)
      if (from > to) continue
      const { paged } = segment.folder
      for (let page = pageOf(segment.from + from - segment.start); page <= pageOf(segment.from + to - segment.start); page++)
        if (!paged.pages.has(page) && !paged.pending.has(page)) wanted.push({ folder: segment.folder, page })
    }
    return wanted
  }

  toArray(): VisibleRow[] {
    return Array.from({ length: this.length }, (_, index) => this.at(index)!)
  }
}

/**
 * The rows of the tree from root down through every open directory, depth first, in list order.
 * Entries below the root for which `keep` answers false are left out with everything below them;
 * a paged folder's children are all kept: only the backend holds them all, and it filters them
 * itself when asked ("Changed only").
 */
export function treeRows(
  root: ExplorerEntry,
  openIds: ReadonlySet<string>,
  keep: (entry: ExplorerEntry) => boolean = () => true,
): RowList {
  const rows = new RowList()
  const addRow = (entry: ExplorerEntry, parent: ExplorerEntry | undefined, level: number) => {
    const open = entry.children !== undefined && openIds.has(entry.id)
    rows.push({ entry, parent, level, open })
    return open
  }

  // One frame per open directory being listed, instead of recursion: a deep tree must not
  // overflow the call stack, and a directory of many files costs no frame per file.
  interface Frame {
    directory: ExplorerEntry
    level: number
    next: number
    /** A paged folder's open children with their places, in order. */
    opened?: { place: number; entry: ExplorerEntry }[]
  }
  const frames: Frame[] = []
  const enter = (directory: ExplorerEntry, level: number) => {
    const paged = directory.paged
    if (!paged) return frames.push({ directory, level, next: 0 })
    const opened: Frame['opened'] = []
    for (const id of openIds) {
      const place = paged.places.get(id)
      const entry = place === undefined ? undefined : entryAt(paged, place)
      if (entry && entry.children !== undefined) opened.push({ place: place!, entry })
    }
    opened.sort((a, b) => a.place - b.place)
    frames.push({ directory, level, next: 0, opened })
  }
  if (addRow(root, undefined, 0)) enter(root, 1)
  while (frames.length > 0) {
    const frame = frames[frames.length - 1]
    const { directory, level, opened } = frame
    if (opened) {
      const folder = directory as Run['folder']
      const child = opened.shift()
      if (!child) {
        rows.pushRun(folder, level, frame.next, folder.paged.total)
        frames.pop()
        continue
      }
      rows.pushRun(folder, level, frame.next, child.place)
      frame.next = child.place + 1
      if (addRow(child.entry, directory, level)) enter(child.entry, level + 1)
      continue
    }
    const children = directory.children!
    if (frame.next === children.length) {
      frames.pop()
      continue
    }
    const child = children[frame.next++]
    if (!keep(child)) continue
    if (addRow(child, directory, level)) enter(child, level + 1)
  }
  return rows
}

/** treeRows as a plain list. */
export function visibleRows(
  root: ExplorerEntry,
  openIds: ReadonlySet<string>,
  keep: (entry: ExplorerEntry) => boolean = () => true,
): VisibleRow[] {
  return treeRows(root, openIds, keep).toArray()
}
