// The File types view's data: the types below the folder in focus, and the largest files of the
// type picked.

import { create } from 'zustand'
import { fileTypes, largestFiles } from '../bridge/commands'
import type { FileTypeTotal, LargestFile } from '../bridge/wire'
import { ErrorStore } from './error-store'

const FILE_LIMIT = 20

interface FileTypesState {
  /** The folder counted, as an absolute path; empty before the first count. */
  folderPath: string
  pathList: string[]
  types?: FileTypeTotal[]
  failed: boolean
  /** The type picked, and its largest files once they are in. */
  picked: string | null
  files?: LargestFile[]
  load: (folderPath: string, pathList: string[]) => Promise<void>
  pick: (type: string | null) => Promise<void>
}

export const FileTypesStore = create<FileTypesState>()((set, get) => ({
  folderPath: '',
  pathList: [],
  types: undefined,
  failed: false,
  picked: null,
  files: undefined,

  load: async (folderPath, pathList) => {
    set({ folderPath, pathList, types: undefined, failed: false, picked: null, files: undefined })
    try {
      const types = await fileTypes(pathList)
      // Only the folder asked for last may fill the table.
      if (get().folderPath === folderPath) set({ types })
    } catch (error) {
      ErrorStore.getState().appendError(error)
      if (get().folderPath === folderPath) set({ failed: true })
    }
  },

  pick: async (type) => {
    set({ picked: type, files: undefined })
    if (type === null) return
    const { folderPath, pathList } = get()
    try {
      const files = await largestFiles(pathList, FILE_LIMIT, type)
      if (get().picked === type && get().folderPath === folderPath) set({ files })
    } catch (error) {
      ErrorStore.getState().appendError(error)
      if (get().picked === type) set({ files: [] })
    }
  },
}))
