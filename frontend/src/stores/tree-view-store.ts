// Which folders of the tree on screen are open and which row is selected. Kept in a store, not
// in the table, so that going home and back to the same results finds the tree as it was left;
// installing a new tree starts it with everything closed.

import { create } from 'zustand'

/**
 * The selected row: its entry's id, and where it was when selected. Files whose paths are not
 * valid Unicode share one id; the position tells them apart for the keyboard while it still
 * holds that id, and the id finds the row again after a sort.
 */
export interface TreeSelection {
  id: string
  index: number
}

interface TreeViewState {
  openIds: ReadonlySet<string>
  selection: TreeSelection | null
  setOpenIds: (update: (ids: ReadonlySet<string>) => ReadonlySet<string>) => void
  setSelection: (selection: TreeSelection | null) => void
  /** Everything closed, nothing selected: how a new tree starts. */
  reset: () => void
}

export const TreeViewStore = create<TreeViewState>()((set) => ({
  openIds: new Set(),
  selection: null,
  setOpenIds: (update) => set((state) => ({ openIds: update(state.openIds) })),
  setSelection: (selection) => set({ selection }),
  reset: () => set({ openIds: new Set(), selection: null }),
}))
