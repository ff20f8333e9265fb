// Wire records as the backend writes them, for page tests.

import type { DirDiff, DirView, FileDiff, FileView, SnapshotFileInfo } from '../bridge/wire'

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

/** A catalogue record of a snapshot saved in January of the year that `date_sort_key` starts with. */
export const snapshotInfo = (drive_letter: string, date_sort_key: number, size: number): SnapshotFileInfo => ({
  drive_letter,
  date_time: `${String(date_sort_key).slice(0, 4)}-01-05 15:07:00`,
  date_sort_key,
  size,
})
