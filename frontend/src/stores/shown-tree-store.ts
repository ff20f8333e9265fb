// What the explorer shows (a scan or a snapshot, of which root, from when) and the last save's notice.

import { create } from 'zustand'
import type { DirView } from '../bridge/wire'

/** What the explorer shows: a scan or an opened snapshot, of which root, from when. */
export interface ShownTree {
  kind: 'scan' | 'snapshot'
  root: string
  /** When the scan ended or the snapshot was saved, in milliseconds since the epoch. */
  at: number
  /** The snapshot that holds this tree (the one opened, or a save of this scan); null when none. */
  stem: string | null
  /** The root as installed without a comparison: showing it again drops the comparison. */
  plainRoot: DirView
}

/** The last save made from the results, for the notice that names it. */
export interface SavedNotice {
  stem: string
  /** The saved snapshot's local time, "YYYY-MM-DD hh:mm:ss". */
  dateTime: string
}

interface ShownTreeState {
  shown: ShownTree | null
  saved: SavedNotice | null
  setShown: (shown: ShownTree) => void
  setSaved: (saved: SavedNotice | null) => void
}

export const ShownTreeStore = create<ShownTreeState>()((set) => ({
  shown: null,
  saved: null,
  setShown: (shown) => set({ shown, saved: null }),
  setSaved: (saved) => set({ saved }),
}))

/** The root's view without its comparison. */
export function withoutDiff(view: DirView): DirView {
  const { diff: _diff, ...meta } = view.meta
  return { ...view, meta }
}
