// The entries of a listing, from either form of its records: the compact rows read here, the
// object records by entry.ts.

import type { CompactListing } from '../bridge/compact-listing'
import { dirEntryFromView, fileEntryFromView, type ExplorerEntry } from './entry'
import { joinPath } from './path'

// Rows become entries at once, with no record in between: for a folder of 100,000 files
// that saves a few hundred thousand short-lived objects, and the collector's pauses with them.

function dirEntryOfRow(row: unknown[], parentPath: string): ExplorerEntry {
  const [name, id, size, numFiles, numSubdir, createdSecs, , modifiedSecs] = row as [string, string, ...number[]]
  const entry: ExplorerEntry = {
    id,
    name,
    path: joinPath(parentPath, name),
    size,
    directory: true,
    children: [],
    numsubdir: numSubdir,
    numsubfiles: numFiles,
    created: createdSecs * 1000,
    modified: modifiedSecs * 1000,
  }
  if (row.length > 9) {
    const [isNew, deleted, previous, prevFiles, prevSubdir] = row.slice(9) as [boolean, boolean, number, number, number]
    entry.diff = { new_flag: isNew, deleted_flag: deleted, prevsize: previous, prevnumsubdir: prevSubdir, prevnumfiles: prevFiles }
  }
  return entry
}

function fileEntryOfRow(row: unknown[], parentPath: string): ExplorerEntry {
  const [name, id, size, createdSecs, , modifiedSecs, , links] = row as [string, string, ...number[]]
  const entry: ExplorerEntry = {
    id,
    name,
    path: joinPath(parentPath, name),
    size,
    directory: false,
    created: createdSecs * 1000,
    modified: modifiedSecs * 1000,
  }
  if (links > 1) entry.links = links
  if (row.length > 8) entry.diff = { new_flag: row[8] as boolean, deleted_flag: row[9] as boolean, prevsize: row[10] as number }
  return entry
}

/** The entries of a listed folder at `parentPath`: its folders, then its files, each in the order listed. */
export function entriesOfListing(listing: CompactListing, parentPath: string): ExplorerEntry[] {
  const entries: ExplorerEntry[] = new Array(listing.subdirviews.length + listing.files.length)
  let at = 0
  for (const record of listing.subdirviews) {
    const entry = Array.isArray(record) ? dirEntryOfRow(record, parentPath) : dirEntryFromView(record, parentPath)
    const mount = listing.mounts?.[entry.id]
    if (mount) entry.mount = mount
    entries[at++] = entry
  }
  for (const record of listing.files)
    entries[at++] = Array.isArray(record) ? fileEntryOfRow(record, parentPath) : fileEntryFromView(record, parentPath)
  return entries
}
