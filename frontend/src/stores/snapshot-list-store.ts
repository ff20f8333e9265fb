// The list of saved snapshots.

import { create } from 'zustand'
import type { SnapshotFileInfo } from '../bridge/wire'

interface SnapshotListState {
  previousSnapshots: SnapshotFileInfo[]
  setPreviousSnapshots: (list: SnapshotFileInfo[]) => void
}

export const SnapshotListStore = create<SnapshotListState>()((set) => ({
  previousSnapshots: [],
  setPreviousSnapshots: (list) => set({ previousSnapshots: list }),
}))
