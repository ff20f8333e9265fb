// The snapshots as the page lists them: the catalogue's records with the stems the saves wrote.

import type { SnapshotFileInfo, SnapshotRecord } from '../bridge/wire'

/**
 * One catalogue record with the stem its save wrote (the name the backend knows it by: passed on
 * as it is, never formed again) and the scanned root, absent for a file saved without it.
 */
export interface ListedSnapshot extends SnapshotFileInfo {
  stem: string
  root?: string
}

/**
 * The catalogue in its own order, each record with the stem and root of the `list_snapshots`
 * record of the same letter, save minute and root size. A record the second answer does not
 * hold (the file went or came between the two calls) is left out until the next listing: without
 * its stem the page could not name it to the backend.
 */
export function withStems(catalogue: readonly SnapshotFileInfo[], records: readonly SnapshotRecord[]): ListedSnapshot[] {
  const unused = [...records]
  const listed: ListedSnapshot[] = []
  for (const info of catalogue) {
    const at = unused.findIndex(
      (record) => record.letter === info.drive_letter && record.date_sort_key === info.date_sort_key && record.size === info.size,
    )
    if (at < 0) continue
    const [record] = unused.splice(at, 1)
    listed.push({ ...info, stem: record.stem, ...(record.root === null ? {} : { root: record.root }) })
  }
  return listed
}

/**
 * The selected stem while its snapshot is still listed, else empty text. Selections are kept
 * by stem, not by row position, so deleting another snapshot never moves them to a different one.
 */
export function listedStem(selectedStem: string | null, snapshots: readonly ListedSnapshot[]): string {
  if (selectedStem === null) return ''
  return snapshots.some((info) => info.stem === selectedStem) ? selectedStem : ''
}
