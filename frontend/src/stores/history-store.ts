// The selected entry's size history, fetched once per path.

import { create } from 'zustand'
import { entryHistory } from '../bridge/commands'
import { ErrorStore } from './error-store'
import { SettingsStore } from './settings-store'
import type { HistoryPoint } from '../model/entry'

interface HistoryState {
  currentDirEntryHistory: HistoryPoint[]
  activeHistoryPath: string | null
  queryDirEntryHistory: (rootPath: string, absolutePath: string) => Promise<void>
}

// Per absolute path, the history last fetched for it while the explorer page is open.
const historyCache = new Map<string, HistoryPoint[]>()

export function resetHistoryCache() {
  historyCache.clear()
}

export const HistoryStore = create<HistoryState>()((set, get) => ({
  currentDirEntryHistory: [],
  activeHistoryPath: null,

  queryDirEntryHistory: async (rootPath, absolutePath) => {
    set({ activeHistoryPath: absolutePath })
    if (!SettingsStore.getState().ShowHistory) return
    const cached = historyCache.get(absolutePath)
    if (cached) {
      set({ currentDirEntryHistory: cached })
      return
    }
    // The previous selection's curve must not stand for this entry while its answer is on the way.
    set({ currentDirEntryHistory: [] })
    // Answers may come back in any order: only the path clicked last may fill the chart.
    const stillActive = () => get().activeHistoryPath === absolutePath
    try {
      const pairs = await entryHistory(rootPath, absolutePath)
      if (!stillActive()) return
      // Date-only texts read as midnight UTC.
      const points = pairs.map(([date, size]) => ({ timestamp: Date.parse(date), sizeBytes: size }))
      historyCache.set(absolutePath, points)
      set({ currentDirEntryHistory: points })
    } catch (error) {
      ErrorStore.getState().appendError(error, `History of ${absolutePath}`)
      if (stillActive()) set({ currentDirEntryHistory: [] })
    }
  },
}))
