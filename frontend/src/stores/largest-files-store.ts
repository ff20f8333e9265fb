// The Largest files panel's data.

import { create } from 'zustand'
import { largestFiles } from '../bridge/commands'
import { ErrorStore } from './error-store'
import type { LargestFile } from '../bridge/wire'

const FILE_LIMIT = 50

interface LargestFilesState {
  /** The folder searched, as an absolute path; empty before the first search. */
  folderPath: string
  files?: LargestFile[]
  failed: boolean
  /** Lists the largest files below the folder at `folderPath` (`pathList` its words below the root). */
  load: (folderPath: string, pathList: string[]) => Promise<void>
}

export const LargestFilesStore = create<LargestFilesState>()((set, get) => ({
  folderPath: '',
  files: undefined,
  failed: false,

  load: async (folderPath, pathList) => {
    set({ folderPath, files: undefined, failed: false })
    try {
      const files = await largestFiles(pathList, FILE_LIMIT)
      // Only the folder asked for last may fill the list.
      if (get().folderPath === folderPath) set({ files })
    } catch (error) {
      ErrorStore.getState().appendError(error)
      if (get().folderPath === folderPath) set({ failed: true })
    }
  },
}))
