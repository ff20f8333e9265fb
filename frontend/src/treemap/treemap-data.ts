// Which folders the treemap lists, and how much of each.

import type { CompactListing } from '../bridge/compact-listing'
import { entriesOfListing } from '../model/listing-entries'
import type { ExplorerEntry } from '../model/entry'
import { lumpNode, MAX_TILES_PER_FOLDER } from './treemap-layout'

/**
 * How many of a folder's children the treemap asks for, largest first: the layout shows no more
 * than this beside the one tile for the rest, so a folder of 100,000 files is a small answer.
 */
export const MAP_LARGEST = MAX_TILES_PER_FOLDER - 1

/** A folder's children for the treemap: those listed, then one entry for those left out, if any. */
export function mapEntriesOfListing(listing: CompactListing, parentPath: string): ExplorerEntry[] {
  const entries = entriesOfListing(listing, parentPath)
  const rest = listing.rest
  if (rest && rest.count > 0) entries.push({ ...lumpNode(rest.count, rest.size), id: '' })
  return entries
}

export interface LoadPlanOptions {
  /** Levels shown below the root; folders on the last level need no children. */
  maxDepth: number
  /** A folder smaller than this share of the root is too small to show children in. */
  minShare: number
}

export const defaultLoadPlan: LoadPlanOptions = { maxDepth: 3, minShare: 0.01 }

// Names the backend gives deleted entries of a snapshot without names: such a folder cannot be listed.
const placeholderNames = new Set(['[deleted folder]'])

/** Whether the backend can list a folder's children: not those of a deleted folder saved without names. */
export function canList(folder: ExplorerEntry): boolean {
  return !placeholderNames.has(folder.name)
}

/**
 * The folders whose children the treemap should load next, largest first: the root itself when
 * its children are not known, then every folder of the next level big enough to nest children
 * in, so that a map of three levels takes three rounds of requests whatever its width.
 * `childrenOf` answers undefined for a folder not loaded yet.
 */
export function foldersToLoad(
  root: ExplorerEntry,
  childrenOf: (entry: ExplorerEntry) => readonly ExplorerEntry[] | undefined,
  options: LoadPlanOptions = defaultLoadPlan,
): ExplorerEntry[] {
  const rootChildren = childrenOf(root)
  if (rootChildren === undefined) return canList(root) ? [root] : []
  const threshold = root.size * options.minShare
  const wanted: ExplorerEntry[] = []
  let level: readonly ExplorerEntry[] = rootChildren
  // Levels 1 .. maxDepth-1 are folders whose children are drawn inside them.
  for (let depth = 1; depth < options.maxDepth && level.length > 0; depth++) {
    const next: ExplorerEntry[] = []
    for (const entry of level) {
      if (!entry.directory || entry.size < threshold || entry.size === 0 || !canList(entry)) continue
      const children = childrenOf(entry)
      if (children === undefined) wanted.push(entry)
      else next.push(...children)
    }
    level = next
  }
  return wanted.sort((a, b) => b.size - a.size)
}

/**
 * Children loaded for the treemap, by path, for one scan. They are kept apart from the entry
 * table's tree so that the table still loads a folder the first time it is opened.
 */
export class TreemapChildren {
  private readonly loaded = new Map<string, readonly ExplorerEntry[]>()

  /** A folder's children: the table's when it has them, else the treemap's own, else undefined. */
  childrenOf = (entry: ExplorerEntry): readonly ExplorerEntry[] | undefined => {
    if (!entry.directory) return undefined
    if (entry.children && entry.children.length > 0) return entry.children
    return this.loaded.get(entry.path)
  }

  set(entry: ExplorerEntry, children: readonly ExplorerEntry[]) {
    this.loaded.set(entry.path, children)
  }
}
