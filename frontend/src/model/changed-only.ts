// Which compared entries changed: the "Changed only" filter's rule.

import type { ExplorerEntry } from './entry'

/**
 * Whether a compared entry differs from the earlier snapshot: new, deleted, another size, or a
 * directory with other counts (its size can stay while files inside it come and go).
 * An entry without a comparison record counts as changed: there is nothing to hide it by.
 */
export function isChanged(entry: ExplorerEntry): boolean {
  const diff = entry.diff
  if (!diff) return true
  if (diff.new_flag || diff.deleted_flag || entry.size !== diff.prevsize) return true
  if (!entry.directory) return false
  return (entry.numsubdir ?? 0) !== (diff.prevnumsubdir ?? 0) || (entry.numsubfiles ?? 0) !== (diff.prevnumfiles ?? 0)
}
