// The scan this page is waiting for, if any.

import { create } from 'zustand'

/** The scan this page is waiting for. */
export interface RunningScan {
  target: string
  /** Milliseconds since the epoch. */
  startedAt: number
}

interface ScanState {
  /** The scan walking now, or null; a save that follows it is not part of it. */
  runningScan: RunningScan | null
  setRunningScan: (scan: RunningScan | null) => void
}

export const ScanStore = create<ScanState>()((set) => ({
  runningScan: null,
  setRunningScan: (scan) => set({ runningScan: scan }),
}))
