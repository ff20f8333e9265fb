// The sizes and counts an entry shows, with and without a comparison.

import type { ExplorerEntry } from './entry'
import { sizeChangeOf } from './sort-tree'

/** Size, previous size and change of an entry as the table row and the details tiles show them. */
export interface SizeFigures {
  size: number
  /** Absent without a comparison. */
  previous?: number
  change?: number
}

/**
 * A deleted entry is gone now: it counts as 0 bytes that were its stored size before, so it
 * shows as shrinkage rather than as growth by its own size.
 */
export function sizeFigures(entry: ExplorerEntry): SizeFigures {
  const diff = entry.diff
  if (!diff) return { size: entry.size }
  if (diff.deleted_flag) return { size: 0, previous: entry.size, change: sizeChangeOf(entry) }
  return { size: entry.size, previous: diff.prevsize, change: sizeChangeOf(entry) }
}

/** Subdirectory and file counts now and in the earlier snapshot; previous values only for compared directories. */
export interface CountFigures {
  subdirs: number
  files: number
  previousSubdirs?: number
  previousFiles?: number
}

export function countFigures(entry: ExplorerEntry): CountFigures {
  const subdirs = entry.numsubdir ?? 0
  const files = entry.numsubfiles ?? 0
  const diff = entry.diff
  if (!diff || !entry.directory) return { subdirs, files }
  // Like its size, a deleted directory's stored counts are what it had, not what it has.
  if (diff.deleted_flag) return { subdirs: 0, files: 0, previousSubdirs: subdirs, previousFiles: files }
  return { subdirs, files, previousSubdirs: diff.prevnumsubdir ?? 0, previousFiles: diff.prevnumfiles ?? 0 }
}
