// A snapshot's stem: the name the backend knows it by.

import type { SnapshotFileInfo } from '../bridge/wire'

/** The snapshot's file name without ".db": how the backend finds it. */
export function snapshotStem(info: SnapshotFileInfo): string {
  return `${info.drive_letter}_${info.date_sort_key}_${info.size}`
}

/**
 * The selected stem while its snapshot is still listed, else empty text. Selections are kept
 * by stem, not by row position, so deleting another snapshot never moves them to a different one.
 */
export function listedStem(selectedStem: string | null, snapshots: SnapshotFileInfo[]): string {
  if (selectedStem === null) return ''
  return snapshots.some((info) => snapshotStem(info) === selectedStem) ? selectedStem : ''
}
