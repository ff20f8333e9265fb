// The loaded tree after entries left it (trash, delete) or came back (restore), as the backend's
// tree changed: every loaded folder above shrinks or grows by the entry's size.

import type { ExplorerEntry } from './entry'
import { splitRelativePath } from './path'

/** The loaded folders on the way from the root to `path`, and the entry when it is loaded. */
function loadedWay(root: ExplorerEntry, path: string): { folders: ExplorerEntry[]; entry?: ExplorerEntry } {
  const words = splitRelativePath(root.path, path)
  const folders: ExplorerEntry[] = []
  let current: ExplorerEntry | undefined = root
  for (const word of words) {
    if (!current?.children) return { folders }
    folders.push(current)
    // A folder is listed twice when a file of that name was deleted: take the one in the tree.
    const named: ExplorerEntry[] = current.children.filter((child) => child.name === word && !child.diff?.deleted_flag)
    current = named.find((child) => child.directory) ?? named[0]
  }
  return current && current !== root ? { folders, entry: current } : { folders }
}

/** An entry that left the tree, kept so that a restore can put it back as it was. */
export interface RemovedEntry {
  path: string
  size: number
  /** The loaded entry, when it was loaded. */
  entry?: ExplorerEntry
}

function adjustCounts(parent: ExplorerEntry, entry: { directory: boolean }, by: number) {
  if (entry.directory) parent.numsubdir = Math.max(0, (parent.numsubdir ?? 0) + by)
  else parent.numsubfiles = Math.max(0, (parent.numsubfiles ?? 0) + by)
}

/**
 * Takes the entries at `paths` out of the loaded tree, in place. Compared with a snapshot that
 * held it, an entry stays as a deleted record (Size 0, its old size as Previous), as a listing
 * would now answer it; otherwise it leaves its folder. Entries not loaded still shrink every
 * loaded folder above them by `sizes[path]`. Answers what was removed, for a restore.
 */
export function removeFromTree(
  root: ExplorerEntry,
  removed: { path: string; size: number }[],
  compared: boolean,
): RemovedEntry[] {
  const out: RemovedEntry[] = []
  for (const { path, size } of removed) {
    const { folders, entry } = loadedWay(root, path)
    for (const folder of folders) folder.size -= size
    const parent = folders.at(-1)
    if (entry && parent?.children) {
      const index = parent.children.indexOf(entry)
      const inSnapshot = compared && entry.diff !== undefined && !entry.diff.new_flag
      if (inSnapshot) {
        const stored = entry.diff!.prevsize
        parent.children[index] = {
          ...entry,
          size: stored,
          diff: { new_flag: false, deleted_flag: true, prevsize: 0 },
          ...(entry.directory ? { children: [] } : {}),
        }
      } else {
        parent.children.splice(index, 1)
      }
      adjustCounts(parent, entry, -1)
    }
    out.push({ path, size, entry })
  }
  return out
}

/**
 * Puts entries that removeFromTree took out back into the loaded tree, in place: the entry as it
 * was (in place of its deleted record, if any) and every loaded folder above grown by its size.
 */
export function restoreIntoTree(root: ExplorerEntry, restored: RemovedEntry[]) {
  for (const { path, size, entry } of restored) {
    const { folders, entry: standing } = loadedWay(root, path)
    for (const folder of folders) folder.size += size
    const parent = folders.at(-1)
    if (!entry || !parent?.children) continue
    // The deleted record of a compared tree gives way to the entry itself.
    const record = parent.children.find((child) => child.name === entry.name && child.diff?.deleted_flag)
    if (record) parent.children.splice(parent.children.indexOf(record), 1)
    if (!standing) {
      parent.children.push(entry)
      adjustCounts(parent, entry, 1)
    }
  }
}
