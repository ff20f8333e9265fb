// The Changes panel's data: where the space went, asked for once per comparison.

import { create } from 'zustand'
import { whereSpaceWent } from '../bridge/commands'
import { ErrorStore } from './error-store'
import type { WhereSpaceWent } from '../bridge/wire'
import { failureLines } from '../model/failure-lines'

// The panel shows a screenful; the summary counts every change whatever the limit.
const ITEM_LIMIT = 50

interface ChangesState {
  /** The snapshot the changes are against; empty when the explorer is not comparing. */
  stem: string
  /** Day of that snapshot, "YYYY-MM-DD". */
  sinceDay: string
  changes?: WhereSpaceWent
  failed: boolean
  /** The backend's words for the failure, when it had any. */
  failure?: string
  /** Asks where the space went since the snapshot `stem`, for the tree now installed. */
  load: (stem: string, sinceDay: string) => Promise<void>
  clear: () => void
}

export const ChangesStore = create<ChangesState>()((set, get) => ({
  stem: '',
  sinceDay: '',
  changes: undefined,
  failed: false,

  load: async (stem, sinceDay) => {
    set({ stem, sinceDay, changes: undefined, failed: false, failure: undefined })
    try {
      const changes = await whereSpaceWent(stem, ITEM_LIMIT)
      // A later load (another scan) owns the panel now.
      if (get().stem === stem) set({ changes })
    } catch (error) {
      ErrorStore.getState().appendError(error)
      const lines = failureLines(error)
      if (get().stem === stem) set({ failed: true, failure: lines.userText ?? lines.libraryText })
    }
  },

  clear: () => set({ stem: '', sinceDay: '', changes: undefined, failed: false, failure: undefined }),
}))
