// The list of saved snapshots.

import { create } from 'zustand'
import { listSnapshotRecords, listSnapshots } from '../bridge/commands'
import { type ListedSnapshot, withStems } from '../model/snapshot-list'

interface SnapshotListState {
  previousSnapshots: ListedSnapshot[]
  setPreviousSnapshots: (list: ListedSnapshot[]) => void
}

export const SnapshotListStore = create<SnapshotListState>()((set) => ({
  previousSnapshots: [],
  setPreviousSnapshots: (list) => set({ previousSnapshots: list }),
}))

/**
 * The catalogue (`get_local_snapshot_files`, asked first as the page always has) with each
 * snapshot's stem and root from `list_snapshots`. Either failure rejects.
 */
export async function fetchSnapshotList(): Promise<ListedSnapshot[]> {
  const catalogue = await listSnapshots()
  return withStems(catalogue, await listSnapshotRecords())
}
