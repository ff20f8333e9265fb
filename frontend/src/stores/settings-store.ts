// The History Graph setting; off at every start.

import { create } from 'zustand'

interface SettingsState {
  ShowHistory: boolean
  setShowHistory: (flag: boolean) => void
}

export const SettingsStore = create<SettingsState>()((set) => ({
  ShowHistory: false,
  setShowHistory: (flag) => set({ ShowHistory: flag }),
}))
