// Wire records as the backend writes them, for page tests.

import type { DirDiff, DirView, FileDiff, FileView, SnapshotFileInfo, SnapshotRecord } from '../bridge/wire'
import type { ListedSnapshot } from '../model/snapshot-list'

const at = (secs: number) => ({ secs_since_epoch: secs, nanos_since_epoch: 0 })

/** A directory record as the backend sends it; the id is derived from the name unless given. */
export function dirView(name: string, size: number, more: { id?: string; files?: number; subdirs?: number; diff?: DirDiff } = {}): DirView {
  return {
    meta: {
      size,
      num_files: more.files ?? 0,
      num_subdir: more.subdirs ?? 0,
      ...(more.diff && { diff: more.diff }),
      created: at(1736035200),
      modified: at(1736121600),
    },
    name,
    id: more.id ?? `id-${name}`,
  }
}

export function fileView(name: string, size: number, more: { id?: string; diff?: FileDiff } = {}): FileView {
  return {
    meta: { size, ...(more.diff && { diff: more.diff }), created: at(1736035200), modified: at(1736121600) },
    name,
    id: more.id ?? `id-${name}`,
  }
}

/**
 * A snapshot as the page lists it, saved in January of the year that `date_sort_key` starts
 * with, under the stem a save of that letter, minute and root size writes.
 */
export const snapshotInfo = (drive_letter: string, date_sort_key: number, size: number, root?: string): ListedSnapshot => ({
  drive_letter,
  date_time: `${String(date_sort_key).slice(0, 4)}-01-05 15:07:00`,
  date_sort_key,
  size,
  stem: `${drive_letter}_${date_sort_key}_${size}`,
  ...(root === undefined ? {} : { root }),
})

/** The `get_local_snapshot_files` answer listing these snapshots: the four keys alone. */
export const catalogueOf = (list: readonly ListedSnapshot[]): SnapshotFileInfo[] =>
  list.map(({ drive_letter, date_time, date_sort_key, size }) => ({ drive_letter, date_time, date_sort_key, size }))

/** The `list_snapshots` answer for these snapshots, newest first as the backend sends it. */
export const recordsOf = (list: readonly ListedSnapshot[]): SnapshotRecord[] =>
  [...list]
    .sort((a, b) => b.date_sort_key - a.date_sort_key || b.stem.localeCompare(a.stem))
    .map((info) => ({
      stem: info.stem,
      letter: info.drive_letter,
      date_time: info.date_time,
      date_sort_key: info.date_sort_key,
      size: info.size,
      root: info.root ?? null,
      entry_count: info.root === undefined ? null : 1,
      format_version: info.root === undefined ? null : 1,
    }))

/** Fake answers of both snapshot lists, from the snapshots `list()` gives at the time of the call. */
export const snapshotCommands = (list: () => readonly ListedSnapshot[]) => ({
  get_local_snapshot_files: () => catalogueOf(list()),
  list_snapshots: () => recordsOf(list()),
})
