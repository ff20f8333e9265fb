// Items at any depth below the folders on screen, for the Items column and the details: the
// listings count only direct children.

import { create } from 'zustand'
import { itemsBelow } from '../bridge/commands'
import type { ItemsBelowAnswer } from '../bridge/wire'
import { joinPath } from '../model/path'

interface ItemsBelowState {
  /** By folder path; a folder counted is in here with its own total. */
  counts: ReadonlyMap<string, number>
  /** The answers by folder path, for the details. */
  answers: ReadonlyMap<string, ItemsBelowAnswer>
  /** Counts the folder at `folderPath` (`pathList` its words below the root) and its subfolders, once. */
  load: (folderPath: string, pathList: string[]) => Promise<void>
  /** A new tree: every count is of the old one. */
  clear: () => void
}

const asked = new Set<string>()
// Counts of an earlier tree must not fill the new one's.
let generation = 0

export const ItemsBelowStore = create<ItemsBelowState>()((set, get) => ({
  counts: new Map(),
  answers: new Map(),
  load: async (folderPath, pathList) => {
    if (asked.has(folderPath)) return
    asked.add(folderPath)
    const askedIn = generation
    try {
      const answer = await itemsBelow(pathList)
      if (askedIn !== generation) return
      const counts = new Map(get().counts)
      counts.set(folderPath, answer.items)
      for (const [name, items] of answer.subfolders) counts.set(joinPath(folderPath, name), items)
      const answers = new Map(get().answers).set(folderPath, answer)
      set({ counts, answers })
    } catch (error) {
      if (askedIn === generation) asked.delete(folderPath)
      console.warn('Counting the items below a folder failed', error)
    }
  },
  clear: () => {
    generation++
    asked.clear()
    set({ counts: new Map(), answers: new Map() })
  },
}))
