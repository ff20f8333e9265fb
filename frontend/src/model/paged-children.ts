// The children of a folder too large to hold whole: the backend sorts them and sends the pages
// the table scrolls to, and only a few pages are kept.

import type { ExplorerEntry } from './entry'

/**
 * Folders with more children than this are listed a page at a time; smaller ones whole, as always.
 * A compared folder too: with "Changed only" on, the backend leaves out what did not change.
 */
export const PAGED_FOLDER_THRESHOLD = 5000
export const PAGE_ROWS = 200
/** Pages kept per folder: a few screens around every place looked at lately. */
const PAGES_KEPT = 64

export interface PagedChildren {
  total: number
  folders: number
  pages: Map<number, ExplorerEntry[]>
  /** Where each kept entry stands in the order, by id. */
  places: Map<string, number>
  /** Pages asked for and not yet answered. */
  pending: Set<number>
  /** Raised when every page is dropped (another order, a changed tree): answers asked before are stale. */
  generation: number
}

export function isLargeFolder(entry: ExplorerEntry): boolean {
  return (entry.numsubdir ?? 0) + (entry.numsubfiles ?? 0) > PAGED_FOLDER_THRESHOLD
}

export function newPagedChildren(total: number, folders: number): PagedChildren {
  return { total, folders, pages: new Map(), places: new Map(), pending: new Set(), generation: 0 }
}

/** Drops every page in place: shallow copies of a published root share the same record. */
export function dropPages(paged: PagedChildren) {
  paged.generation++
  paged.pages.clear()
  paged.places.clear()
  paged.pending.clear()
}

export const pageOf = (place: number) => Math.floor(place / PAGE_ROWS)

export function entryAt(paged: PagedChildren, place: number): ExplorerEntry | undefined {
  return paged.pages.get(pageOf(place))?.[place % PAGE_ROWS]
}

/** Keeps a page's entries, letting the pages farthest from it go once too many are kept. */
export function storePage(paged: PagedChildren, page: number, entries: ExplorerEntry[]) {
  paged.pending.delete(page)
  paged.pages.set(page, entries)
  entries.forEach((entry, at) => paged.places.set(entry.id, page * PAGE_ROWS + at))
  while (paged.pages.size > PAGES_KEPT) {
    let farthest = page
    for (const kept of paged.pages.keys()) if (Math.abs(kept - page) > Math.abs(farthest - page)) farthest = kept
    for (const entry of paged.pages.get(farthest)!) paged.places.delete(entry.id)
    paged.pages.delete(farthest)
  }
}

/** The row drawn while the entry at `place` is on its way. */
export function pendingEntry(folder: ExplorerEntry, place: number): ExplorerEntry {
  return { id: `${folder.id}@${place}`, name: '', path: '', size: 0, directory: false, pending: true }
}
