// The scan this page is waiting for, if any, and why the last one could not start.

import { create } from 'zustand'
import type { ScanRootProblem } from '../bridge/wire'

/** The scan this page is waiting for. */
export interface RunningScan {
  target: string
  /** Milliseconds since the epoch. */
  startedAt: number
}

/** Why the last scan could not start at its path, shown under the path field. */
export interface RootProblemNote {
  target: string
  problem: ScanRootProblem
}

interface ScanState {
  /** The scan walking now, or null; a save that follows it is not part of it. */
  runningScan: RunningScan | null
  setRunningScan: (scan: RunningScan | null) => void
  rootProblem: RootProblemNote | null
  setRootProblem: (note: RootProblemNote | null) => void
}

export const ScanStore = create<ScanState>()((set) => ({
  runningScan: null,
  setRunningScan: (scan) => set({ runningScan: scan }),
  rootProblem: null,
  setRootProblem: (note) => set({ rootProblem: note }),
}))
