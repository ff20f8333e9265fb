import { create } from 'zustand'
import { invokeCommand } from '../bridge/invoke'
import type { DirListing, DirView } from '../bridge/wire'
import {
  defaultRootEntry,
  dirEntryFromView,
  fileEntryFromView,
  rootEntryFromView,
  type ExplorerEntry,
} from './entry'
import { ErrorStore } from './error-store'
import { SortStore } from './sort-store'
import { isBackendOrder, sortTree } from './sort-tree'

/** Counts shown in the top bar for the entry under the pointer. */
export interface EntryCounts {
  numsubdir?: number
  numsubfile?: number
}

interface ExplorerState {
  root: ExplorerEntry
  currentEntryData: ExplorerEntry
  currentPath: string
  snapshotFlag: boolean
  /** Stem of the snapshot chosen for comparison; empty when none. */
  prevSnapshotFilePath: string
  currentEntryDetail: EntryCounts
  addNewDirView: (entry: ExplorerEntry, pathList: string[]) => Promise<void>
  initDirData: (rootView: DirView, path: string) => void
  changeCurrentPath: (path: string) => void
  changeCurrentEntryDetails: (numsubdir?: number, numsubfile?: number) => void
  changeCurrentOverviewNode: (entry: ExplorerEntry) => void
  setSelectedHistorySnapshotFile: (stem: string) => void
  setSnapshotFlag: (flag: boolean) => void
}

/**
 * Replaces a directory's children inside its existing list. Published roots are shallow copies
 * that share that list, so an answer that arrives after the root was re-published still
 * reaches the root on screen.
 */
function replaceChildren(entry: ExplorerEntry, children: ExplorerEntry[]) {
  if (!entry.children) {
    entry.children = children
    return
  }
  entry.children.length = 0
  for (const child of children) entry.children.push(child)
}

export const ExplorerStore = create<ExplorerState>()((set, get) => ({
  root: defaultRootEntry(),
  currentEntryData: defaultRootEntry(),
  currentPath: 'N/A',
  snapshotFlag: false,
  prevSnapshotFilePath: '',
  currentEntryDetail: { numsubdir: 0, numsubfile: 0 },

  addNewDirView: async (entry, pathList) => {
    const { snapshotFlag, prevSnapshotFilePath } = get()
    try {
      const listing = await invokeCommand<DirListing>('query_new_dir_object', {
        pathList,
        snapshotFlag,
        prevSnapshotFilePath,
      })
      replaceChildren(entry, [
        ...listing.subdirviews.map((view) => dirEntryFromView(view, entry.path)),
        ...listing.files.map((view) => fileEntryFromView(view, entry.path)),
      ])
      const { sortColumn, sortDirection } = SortStore.getState()
      if (!isBackendOrder(sortColumn, sortDirection)) sortTree(entry, sortColumn, sortDirection)
    } catch (error) {
      ErrorStore.getState().setCurrentBackendError(error)
      console.error('query_new_dir_object failed', error)
      // Left empty, the directory is loaded again the next time it is opened.
      replaceChildren(entry, [])
    }
    republishRoot()
  },

  initDirData: (rootView, path) => {
    const root = rootEntryFromView(rootView, path)
    set({ root, currentEntryData: root, currentPath: root.name })
  },

  changeCurrentPath: (path) => set({ currentPath: path }),
  changeCurrentEntryDetails: (numsubdir, numsubfile) =>
    set({ currentEntryDetail: { numsubdir, numsubfile } }),
  changeCurrentOverviewNode: (entry) => set({ currentEntryData: entry }),
  setSelectedHistorySnapshotFile: (stem) => set({ prevSnapshotFilePath: stem }),
  setSnapshotFlag: (flag) => set({ snapshotFlag: flag }),
}))

/** Tells the tree's observers that something below the root changed in place. */
export function republishRoot() {
  ExplorerStore.setState((state) => ({ root: { ...state.root } }))
}
