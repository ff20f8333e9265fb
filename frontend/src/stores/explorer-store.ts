import { create } from 'zustand'
import { listDirectory } from '../bridge/commands'
import type { DirView } from '../bridge/wire'
import {
  defaultRootEntry,
  dirEntryFromView,
  fileEntryFromView,
  rootEntryFromView,
  type ExplorerEntry,
} from '../model/entry'
import { ErrorStore } from './error-store'
import { SortStore } from './sort-store'
import { isBackendOrder, sortTree } from '../model/sort-tree'

/** Counts shown in the top bar for the entry under the pointer. */
export interface EntryCounts {
  numsubdir?: number
  numsubfiles?: number
}

interface ExplorerState {
  root: ExplorerEntry
  selectedEntry: ExplorerEntry
  hoveredPath: string
  snapshotFlag: boolean
  /** Stem of the snapshot chosen for comparison; empty when none. */
  comparisonStem: string
  hoveredCounts: EntryCounts
  loadChildren: (entry: ExplorerEntry, pathList: string[]) => Promise<void>
  installScannedRoot: (rootView: DirView, path: string) => void
  setHoveredPath: (path: string) => void
  setHoveredCounts: (numsubdir?: number, numsubfiles?: number) => void
  selectEntry: (entry: ExplorerEntry) => void
  setComparisonStem: (stem: string) => void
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

export const ExplorerStore = create<ExplorerState>()((set) => ({
  root: defaultRootEntry(),
  selectedEntry: defaultRootEntry(),
  hoveredPath: 'N/A',
  snapshotFlag: false,
  comparisonStem: '',
  hoveredCounts: { numsubdir: 0, numsubfiles: 0 },

  loadChildren: (entry, pathList) => {
    const load = loadInto(entry, pathList)
    pendingLoads.set(entry, load)
    return load.finally(() => {
      if (pendingLoads.get(entry) === load) pendingLoads.delete(entry)
    })
  },

  installScannedRoot: (rootView, path) => {
    const root = rootEntryFromView(rootView, path)
    set({ root, selectedEntry: root, hoveredPath: root.name })
  },

  setHoveredPath: (path) => set({ hoveredPath: path }),
  setHoveredCounts: (numsubdir, numsubfiles) =>
    set({ hoveredCounts: { numsubdir, numsubfiles } }),
  selectEntry: (entry) => set({ selectedEntry: entry }),
  setComparisonStem: (stem) => set({ comparisonStem: stem }),
  setSnapshotFlag: (flag) => set({ snapshotFlag: flag }),
}))

// Loads under way, by directory: other views wait for them instead of asking again.
const pendingLoads = new WeakMap<ExplorerEntry, Promise<void>>()

/** The load of a directory's children under way, if any. */
export function pendingLoad(entry: ExplorerEntry): Promise<void> | undefined {
  return pendingLoads.get(entry)
}

async function loadInto(entry: ExplorerEntry, pathList: string[]) {
  const { snapshotFlag, comparisonStem } = ExplorerStore.getState()
  try {
    const listing = await listDirectory(pathList, snapshotFlag, comparisonStem)
    replaceChildren(entry, [
      ...listing.subdirviews.map((view) => dirEntryFromView(view, entry.path)),
      ...listing.files.map((view) => fileEntryFromView(view, entry.path)),
    ])
    const { sortColumn, sortDirection } = SortStore.getState()
    if (!isBackendOrder(sortColumn, sortDirection)) sortTree(entry, sortColumn, sortDirection)
  } catch (error) {
    ErrorStore.getState().appendError(error)
    console.error('query_new_dir_object failed', error)
    // Left empty, the directory is loaded again the next time it is opened.
    replaceChildren(entry, [])
  }
  republishRoot()
}

/** Tells the tree's observers that something below the root changed in place. */
export function republishRoot() {
  ExplorerStore.setState((state) => ({ root: { ...state.root } }))
}

// The loaded tree follows the sort: a new column or direction re-sorts every loaded level.
SortStore.subscribe((sort, previous) => {
  if (sort.sortColumn === previous.sortColumn && sort.sortDirection === previous.sortDirection) return
  sortTree(ExplorerStore.getState().root, sort.sortColumn, sort.sortDirection)
  republishRoot()
})
