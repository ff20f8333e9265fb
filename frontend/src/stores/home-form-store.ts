// What the user set on the home page, kept while the explorer is shown.

import { create } from 'zustand'

/** What the user set on the home page's scan cards, kept when the page is left and opened again. */
interface HomeFormState {
  /** Name of the chosen disk; empty until one is chosen. */
  diskName: string
  /** The folder path typed on the Custom Path card. */
  folderPath: string
  setDiskName: (name: string) => void
  setFolderPath: (path: string) => void
}

export const HomeFormStore = create<HomeFormState>()((set) => ({
  diskName: '',
  folderPath: '',
  setDiskName: (name) => set({ diskName: name }),
  setFolderPath: (path) => set({ folderPath: path }),
}))
