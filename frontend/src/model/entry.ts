// The page's entry records and history samples, and how wire records become entries.

import type { DirView, FileView, MountInfo } from '../bridge/wire'
import { joinPath } from './path'
import type { PagedChildren } from './paged-children'

/** An entry's comparison with the earlier snapshot. */
export interface EntryChange {
  new_flag: boolean
  deleted_flag: boolean
  prevsize: number
  prevnumsubdir?: number
  prevnumfiles?: number
}

/** One directory or file of the loaded tree. Files have no children field: that makes them leaves. */
export interface ExplorerEntry {
  id: string
  name: string
  path: string
  size: number
  directory: boolean
  children?: ExplorerEntry[]
  numsubdir?: number
  numsubfiles?: number
  diff?: EntryChange
  /** Milliseconds since the epoch. */
  created?: number
  modified?: number
  /** Hard links of a file with more than one name; its size counts once in the folder totals. */
  links?: number
  /** A folder where a mount begins (another file system, or a bind mount). */
  mount?: MountInfo
  /** A folder too large to hold whole: its children come a page at a time, and `children` stays empty. */
  paged?: PagedChildren
  /** Stands in for a row of a paged folder whose page has not arrived. */
  pending?: boolean
}

export function defaultRootEntry(): ExplorerEntry {
  return { id: 'root', name: 'Root', path: '/', children: [], size: 0, directory: true }
}

function dirChange(view: DirView): EntryChange | undefined {
  const diff = view.meta.diff
  if (!diff) return undefined
  return {
    new_flag: diff.new_dir_flag,
    deleted_flag: diff.deleted_dir_flag,
    prevsize: diff.previous_size,
    prevnumsubdir: diff.prev_num_subdir,
    prevnumfiles: diff.prev_num_files,
  }
}

function fileChange(view: FileView): EntryChange | undefined {
  const diff = view.meta.diff
  if (!diff) return undefined
  return { new_flag: diff.new_file_flag, deleted_flag: diff.deleted_file_flag, prevsize: diff.previous_size }
}

/** The diff field only when there is a comparison: without one the field is absent. */
function changeField(diff: EntryChange | undefined): { diff?: EntryChange } {
  return diff ? { diff } : {}
}

/** The scanned root: path is the scan target as given; it carries no dates. */
export function rootEntryFromView(view: DirView, path: string): ExplorerEntry {
  return {
    id: view.id,
    name: view.name,
    path,
    size: view.meta.size,
    directory: true,
    children: [],
    numsubdir: view.meta.num_subdir,
    numsubfiles: view.meta.num_files,
    ...changeField(dirChange(view)),
    ...(view.mount ? { mount: view.mount } : {}),
  }
}

export function dirEntryFromView(view: DirView, parentPath: string): ExplorerEntry {
  return {
    ...rootEntryFromView(view, joinPath(parentPath, view.name)),
    created: view.meta.created.secs_since_epoch * 1000,
    modified: view.meta.modified.secs_since_epoch * 1000,
  }
}

export function fileEntryFromView(view: FileView, parentPath: string): ExplorerEntry {
  return {
    id: view.id,
    name: view.name,
    path: joinPath(parentPath, view.name),
    size: view.meta.size,
    directory: false,
    ...changeField(fileChange(view)),
    created: view.meta.created.secs_since_epoch * 1000,
    modified: view.meta.modified.secs_since_epoch * 1000,
    ...((view.meta.links ?? 1) > 1 ? { links: view.meta.links } : {}),
  }
}

/** One sample of a path's size history. */
export interface HistoryPoint {
  /** Milliseconds since the epoch. */
  timestamp: number
  sizeBytes: number
}
