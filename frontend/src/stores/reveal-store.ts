// A request from another view to show an entry in the entry table.

import { create } from 'zustand'

interface RevealState {
  /** The path to show in the entry table; `seq` tells two requests for one path apart. */
  request: { path: string; seq: number } | null
  /** Opens the entry's parents in the table, selects it, scrolls it into view and shows its details. */
  reveal: (path: string) => void
}

export const RevealStore = create<RevealState>()((set, get) => ({
  request: null,
  reveal: (path) => set({ request: { path, seq: (get().request?.seq ?? 0) + 1 } }),
}))
