// Whether the entry table shows changed entries only.

import { create } from 'zustand'

interface ChangedOnlyState {
  /** While comparing, whether the entry table hides entries that did not change. */
  changedOnly: boolean
  setChangedOnly: (flag: boolean) => void
}

export const ChangedOnlyStore = create<ChangedOnlyState>()((set) => ({
  changedOnly: false,
  setChangedOnly: (flag) => set({ changedOnly: flag }),
}))
