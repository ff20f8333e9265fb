// The explorer's tree: root, loaded children, selection, hover and the comparison in use.

import { create } from 'zustand'
import { listDirectory, listPage, type PageQuery } from '../bridge/commands'
import type { CompactListing, ListingPage } from '../bridge/compact-listing'
import { ErrorKind, isErrorOfKind } from '../bridge/command-error'
import { entriesOfListing } from '../model/listing-entries'
import type { DirView } from '../bridge/wire'
import { defaultRootEntry, rootEntryFromView, type ExplorerEntry } from '../model/entry'
import { ErrorStore } from './error-store'
import { ChangedOnlyStore } from './changed-only-store'
import { SortStore } from './sort-store'
import { TreeViewStore } from './tree-view-store'
import { isBackendOrder, sortTree } from '../model/sort-tree'
import { splitRelativePath } from '../model/path'
import { noteShownUsage } from './size-basis-store'
import {
  dropPages,
  entryAt,
  isLargeFolder,
  newPagedChildren,
  PAGE_ROWS,
  pageOf,
  storePage,
  type PagedChildren,
} from '../model/paged-children'

/** What the tree on screen is compared with: the snapshot its scan was compared with, if any. */
export interface TreeComparison {
  compared: boolean
  stem: string
}

const noComparison: TreeComparison = { compared: false, stem: '' }

/** Counts shown in the top bar for the entry under the pointer. */
export interface EntryCounts {
  numsubdir?: number
  numsubfiles?: number
}

interface ExplorerState {
  root: ExplorerEntry
  selectedEntry: ExplorerEntry
  hoveredPath: string
  /** Whether the home page's next disk scan compares with `comparisonStem`. */
  snapshotFlag: boolean
  /** Stem of the snapshot chosen for comparison on the home page; empty when none. */
  comparisonStem: string
  /** The comparison every directory load of the tree on screen uses. */
  treeComparison: TreeComparison
  /** True once a scan has been installed: the home page then offers to go back to it. */
  scanned: boolean
  hoveredCounts: EntryCounts
  loadChildren: (entry: ExplorerEntry, pathList: string[]) => Promise<void>
  installScannedRoot: (rootView: DirView, path: string, comparison?: TreeComparison) => void
  /**
   * Installs the same tree with another comparison (or none), keeping its open folders and
   * selection: each open folder is listed again with the new comparison before the new tree is
   * shown, so the rows neither collapse nor blink. Answers once the new tree is on screen.
   */
  reinstallRoot: (rootView: DirView, path: string, comparison?: TreeComparison) => Promise<void>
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
  treeComparison: noComparison,
  scanned: false,
  hoveredCounts: { numsubdir: 0, numsubfiles: 0 },

  loadChildren: (entry, pathList) => {
    for (const watcher of loadWatchers) watcher(entry, pathList)
    return loadInto(entry, pathList)
  },

  installScannedRoot: (rootView, path, comparison = noComparison) => {
    installs++
    const root = rootEntryFromView(rootView, path)
    noteShownUsage(rootView.usage)
    TreeViewStore.getState().reset()
    // The counts go with the path: the top bar must not show the last tree's folder beside the new root.
    set({
      root,
      selectedEntry: root,
      hoveredPath: root.name,
      hoveredCounts: { numsubdir: root.numsubdir, numsubfiles: root.numsubfiles },
      treeComparison: comparison,
      scanned: true,
    })
  },

  reinstallRoot: async (rootView, path, comparison = noComparison) => {
    const install = ++installs
    const root = rootEntryFromView(rootView, path)
    const { openIds, selection, setSelection } = TreeViewStore.getState()
    await relistOpenFolders(root, openIds, comparison)
    // A scan or another comparison installed meanwhile wins.
    if (install !== installs) return
    noteShownUsage(rootView.usage)
    const selected = selection ? findLoaded(root, selection.id) : undefined
    if (selection && !selected) setSelection(null)
    set({ root, selectedEntry: selected ?? root, treeComparison: comparison, scanned: true })
  },

  setHoveredPath: (path) => set({ hoveredPath: path }),
  setHoveredCounts: (numsubdir, numsubfiles) =>
    set({ hoveredCounts: { numsubdir, numsubfiles } }),
  selectEntry: (entry) => set({ selectedEntry: entry }),
  setComparisonStem: (stem) => set({ comparisonStem: stem }),
  setSnapshotFlag: (flag) => set({ snapshotFlag: flag }),
}))

// Counts installs of a tree, so that a slow in-place install gives way to a later one.
let installs = 0

/** Lists every open folder of `root` again with `comparison`, from the root down, one level at a time. */
async function relistOpenFolders(root: ExplorerEntry, openIds: ReadonlySet<string>, comparison: TreeComparison) {
  const { sortColumn, sortDirection } = SortStore.getState()
  let level = [root]
  while (level.length > 0) {
    const next: ExplorerEntry[] = []
    await Promise.all(
      level
        .filter((folder) => openIds.has(folder.id))
        .map(async (folder) => {
          const pathList = splitRelativePath(root.path, folder.path)
          try {
            if (isLargeFolder(folder)) {
              await listFirstPage(folder, pathList, (query) =>
                listPage(pathList, { ...query, snapshot: snapshotOf(comparison), changedOnly: changedOnlyWith(comparison) }),
              )
              return
            }
            const listing = await listDirectory(pathList, comparison.compared, comparison.stem)
            delete folder.paged
            replaceChildren(folder, entriesOfListing(listing, folder.path))
          } catch (error) {
            // Left empty, the folder is listed again the next time it is opened.
            ErrorStore.getState().appendError(error, `Listing ${folder.path}`)
            return
          }
          if (!isBackendOrder(sortColumn, sortDirection)) sortTree(folder, sortColumn, sortDirection)
          for (const child of folder.children ?? []) if (child.directory) next.push(child)
        }),
    )
    level = next
  }
}

/** The loaded entry with `id`, searched without recursion: deep trees must not overflow the stack. */
function findLoaded(root: ExplorerEntry, id: string): ExplorerEntry | undefined {
  const stack = [root]
  while (stack.length > 0) {
    const entry = stack.pop()!
    if (entry.id === id) return entry
    for (const child of entry.children ?? []) stack.push(child)
  }
  return undefined
}

// Told of a directory just before its children are asked for. The backend answers listings one
// at a time, in the order sent: a view that needs a far smaller answer than the table's can
// send it here and have it first.
type LoadWatcher = (entry: ExplorerEntry, pathList: string[]) => void
const loadWatchers = new Set<LoadWatcher>()

/** Calls `watcher` before every load of a directory's children; answers the way to stop. */
export function watchChildrenLoads(watcher: LoadWatcher): () => void {
  loadWatchers.add(watcher)
  return () => {
    loadWatchers.delete(watcher)
  }
}

/**
 * Lists a directory of the tree on screen with the tree's comparison. When the compared snapshot
 * can no longer be read (deleted, or damaged), the comparison is dropped, a notification says why,
 * and the directory is listed without it: browsing goes on.
 */
export async function listWithTreeComparison(pathList: string[], largest?: number): Promise<CompactListing> {
  const comparison = ExplorerStore.getState().treeComparison
  try {
    return await listDirectory(pathList, comparison.compared, comparison.stem, largest)
  } catch (error) {
    const current = ExplorerStore.getState().treeComparison === comparison
    if (!comparison.compared || !current || !isSnapshotUnreadable(error)) throw error
    dropComparison(error, comparison.stem)
    return listDirectory(pathList, false, '', largest)
  }
}

const snapshotOf = (comparison: TreeComparison) => (comparison.compared ? comparison.stem : '')
/** Whether pages with `comparison` leave out what did not change, as the table's filter does for whole folders. */
const changedOnlyWith = (comparison: TreeComparison) => comparison.compared && ChangedOnlyStore.getState().changedOnly

/** The sort on screen as the backend is asked for it. */
function sortedQuery(offset: number, limit: number, find?: string): Omit<PageQuery, 'snapshot'> {
  const { sortColumn, sortDirection } = SortStore.getState()
  return { sortBy: sortColumn, descending: sortDirection === 'desc', offset, limit, ...(find === undefined ? {} : { find }) }
}

/** A page of a folder of the tree on screen, with the tree's comparison, dropped as listWithTreeComparison drops it. */
export async function pageWithTreeComparison(pathList: string[], query: Omit<PageQuery, 'snapshot'>): Promise<ListingPage> {
  const comparison = ExplorerStore.getState().treeComparison
  try {
    return await listPage(pathList, { ...query, snapshot: snapshotOf(comparison), changedOnly: changedOnlyWith(comparison) })
  } catch (error) {
    const current = ExplorerStore.getState().treeComparison === comparison
    if (!comparison.compared || !current || !isSnapshotUnreadable(error)) throw error
    dropComparison(error, comparison.stem)
    return listPage(pathList, { ...query, snapshot: '' })
  }
}

type PageAsk = (query: Omit<PageQuery, 'snapshot'>) => Promise<ListingPage>

/** Makes `folder` paged: its totals and first page in the order on screen; its children stay empty. */
async function listFirstPage(folder: ExplorerEntry, pathList: string[], ask: PageAsk = (query) => pageWithTreeComparison(pathList, query)) {
  const answer = await ask(sortedQuery(0, PAGE_ROWS))
  const paged = newPagedChildren(answer.folders + answer.files, answer.folders)
  storePage(paged, 0, entriesOfListing(answer.rows, folder.path))
  replaceChildren(folder, [])
  folder.paged = paged
  // The root on screen may be a newer shallow copy of the folder.
  const { root } = ExplorerStore.getState()
  if (root !== folder && root.id === folder.id && root.path === folder.path) root.paged = paged
}

/**
 * Asks for one page of a paged folder, unless it is kept or on its way. An answer for pages
 * since dropped (another sort, a new listing) is dropped too.
 */
export function loadPage(folder: ExplorerEntry, page: number) {
  const paged = folder.paged
  if (!paged || paged.pages.has(page) || paged.pending.has(page)) return
  paged.pending.add(page)
  const { generation } = paged
  const pathList = splitRelativePath(ExplorerStore.getState().root.path, folder.path)
  pageWithTreeComparison(pathList, sortedQuery(page * PAGE_ROWS, PAGE_ROWS)).then(
    (answer) => {
      if (folder.paged !== paged || paged.generation !== generation) return
      storePage(paged, page, entriesOfListing(answer.rows, folder.path))
      republishRoot()
    },
    // The page stays asked for: a failing folder is not asked again on every frame.
    (error) => {
      if (folder.paged === paged && paged.generation === generation) ErrorStore.getState().appendError(error, `Listing ${folder.path}`)
    },
  )
}

/**
 * The entry named `name` among a paged folder's children, its page asked for when not kept;
 * undefined when the folder has none of that name.
 */
export async function findInPages(folder: ExplorerEntry, name: string, pathList: string[]): Promise<ExplorerEntry | undefined> {
  const paged = folder.paged
  if (!paged) return undefined
  const { generation } = paged
  const stale = () => folder.paged !== paged || paged.generation !== generation
  const { found } = await pageWithTreeComparison(pathList, sortedQuery(0, 0, name))
  if (found === null || found === undefined || stale()) return undefined
  const page = pageOf(found)
  if (!paged.pages.has(page)) {
    const answer = await pageWithTreeComparison(pathList, sortedQuery(page * PAGE_ROWS, PAGE_ROWS))
    if (stale()) return undefined
    storePage(paged, page, entriesOfListing(answer.rows, folder.path))
    republishRoot()
  }
  return entryAt(paged, found)
}

/** Every paged folder of the loaded tree, inside kept pages too. */
function pagedFolders(root: ExplorerEntry): (ExplorerEntry & { paged: PagedChildren })[] {
  const found: (ExplorerEntry & { paged: PagedChildren })[] = []
  const stack = [root]
  while (stack.length > 0) {
    const entry = stack.pop()!
    if (entry.paged) {
      found.push(entry as ExplorerEntry & { paged: PagedChildren })
      for (const page of entry.paged.pages.values()) for (const child of page) if (child.children) stack.push(child)
    }
    for (const child of entry.children ?? []) if (child.children) stack.push(child)
  }
  return found
}

/**
 * Drops every kept page of the paged folders (the order or the backend's tree changed) and asks
 * their totals again: the rows stand as pending meanwhile, and those on screen are asked for.
 */
export function refreshPagedFolders() {
  const { root } = ExplorerStore.getState()
  for (const folder of pagedFolders(root)) {
    const paged = folder.paged
    dropPages(paged)
    paged.pending.add(0)
    const { generation } = paged
    pageWithTreeComparison(splitRelativePath(root.path, folder.path), sortedQuery(0, PAGE_ROWS)).then(
      (answer) => {
        if (folder.paged !== paged || paged.generation !== generation) return
        paged.total = answer.folders + answer.files
        paged.folders = answer.folders
        storePage(paged, 0, entriesOfListing(answer.rows, folder.path))
        republishRoot()
      },
      (error) => ErrorStore.getState().appendError(error, `Listing ${folder.path}`),
    )
  }
  republishRoot()
}

async function loadInto(entry: ExplorerEntry, pathList: string[]) {
  const comparison = ExplorerStore.getState().treeComparison
  try {
    if (isLargeFolder(entry)) {
      await listFirstPage(entry, pathList)
      republishRoot()
      return
    }
    delete entry.paged
    replaceChildren(entry, entriesOfListing(await listWithTreeComparison(pathList), entry.path))
    const { sortColumn, sortDirection } = SortStore.getState()
    if (!isBackendOrder(sortColumn, sortDirection)) sortTree(entry, sortColumn, sortDirection)
  } catch (error) {
    const compared = comparison.compared ? ` compared with snapshot ${comparison.stem}` : ''
    ErrorStore.getState().appendError(error, `Listing ${entry.path}${compared}`)
    console.error('query_new_dir_object failed', error)
    // Left empty, the directory is loaded again the next time it is opened.
    delete entry.paged
    replaceChildren(entry, [])
  }
  republishRoot()
}

/** The errors a directory query answers when its snapshot cannot be read: SqliteError, FileSystemError. */
function isSnapshotUnreadable(error: unknown): boolean {
  return isErrorOfKind(error, ErrorKind.SqliteError, ErrorKind.FileSystemError)
}

function withoutChange(entry: ExplorerEntry) {
  delete entry.diff
  entry.children?.forEach(withoutChange)
}

/**
 * Drops the comparison from the tree on screen: no entry keeps a change, so the Prev and Change
 * columns fall back to "-", and later loads ask without it; paged folders are asked again. The
 * notification says why.
 */
function dropComparison(error: unknown, stem: string) {
  const { root, selectedEntry } = ExplorerStore.getState()
  withoutChange(root)
  withoutChange(selectedEntry)
  ExplorerStore.setState({ treeComparison: noComparison, selectedEntry: { ...selectedEntry } })
  ErrorStore.getState().appendError(
    error,
    `Snapshot ${stem} can no longer be read, so the comparison with it was dropped; the scan is shown without it`,
  )
  // Kept pages of a paged folder are compared records, deleted ones among them: asked again without.
  refreshPagedFolders()
}

/** Tells the tree's observers that something below the root changed in place. */
export function republishRoot() {
  ExplorerStore.setState((state) => ({ root: { ...state.root } }))
}

// The loaded tree follows the sort: a new column or direction re-sorts every loaded level.
SortStore.subscribe((sort, previous) => {
  if (sort.sortColumn === previous.sortColumn && sort.sortDirection === previous.sortDirection) return
  sortTree(ExplorerStore.getState().root, sort.sortColumn, sort.sortDirection)
  // Paged folders are sorted by the backend: their pages are asked again in the new order.
  refreshPagedFolders()
})

// A compared paged folder is filtered by the backend: "Changed only" switched asks its pages again.
ChangedOnlyStore.subscribe((state, previous) => {
  if (state.changedOnly === previous.changedOnly || !ExplorerStore.getState().treeComparison.compared) return
  refreshPagedFolders()
})
