// Finding an entry by path in the loaded tree, loading folders on the way.

import type { ExplorerEntry } from './entry'
import { splitRelativePath } from './path'

/** Loads a directory's children into it; a failure leaves it empty. */
export type LoadChildren = (directory: ExplorerEntry, pathList: string[]) => Promise<void>

/** The child named `name` of a paged folder, its page loaded; undefined when there is none. */
export type FindInPages = (folder: ExplorerEntry, name: string, pathList: string[]) => Promise<ExplorerEntry | undefined>

export interface FoundEntry {
  entry: ExplorerEntry
  /** The directories from the root down to the entry's parent: the rows to open. */
  ancestors: ExplorerEntry[]
}

/**
 * Finds the entry at `path` in the loaded tree, loading the directories on the way that have
 * no children yet. Undefined when a word is not found (the tree changed, or a load failed).
 */
export async function findEntryLoading(
  root: ExplorerEntry,
  path: string,
  load: LoadChildren,
  findInPages?: FindInPages,
): Promise<FoundEntry | undefined> {
  const words = splitRelativePath(root.path, path)
  const ancestors: ExplorerEntry[] = []
  let current = root
  for (let depth = 0; depth < words.length; depth++) {
    if (!current.children) return undefined
    if (current.children.length === 0 && !current.paged) await load(current, words.slice(0, depth))
    const word = words[depth]
    const last = depth === words.length - 1
    if (current.paged) {
      const next = await findInPages?.(current, word, words.slice(0, depth))
      if (!next || (!last && !next.directory)) return undefined
      ancestors.push(current)
      current = next
      continue
    }
    const named = current.children.filter((child) => child.name === word)
    // A file that became a folder is listed twice, once deleted: go on through the folder.
    const next = (last ? named[0] : named.find((child) => child.directory)) ?? undefined
    if (!next) return undefined
    ancestors.push(current)
    current = next
  }
  return { entry: current, ancestors }
}

/** The loaded directory holding the entry at `path`, or the root when it cannot be found. */
export function folderOf(root: ExplorerEntry, entry: ExplorerEntry): ExplorerEntry {
  if (entry.directory) return entry
  let folder = root
  for (const word of splitRelativePath(root.path, entry.path).slice(0, -1)) {
    const next = folder.children?.find((child) => child.directory && child.name === word)
    if (!next) break
    folder = next
  }
  return folder
}
