// Acting on what the explorer shows: the entries a menu or a key acts on, the confirmation, the
// trash, delete and restore calls, and the notice that offers Undo.

import { create } from 'zustand'
import { changesAllowed, deletePermanently, moveToTrash, restoreFromTrash } from '../bridge/commands'
import type { RemovalReport } from '../bridge/wire'
import { formatSize } from '../model/format'
import { splitRelativePath } from '../model/path'
import { sortTree } from '../model/sort-tree'
import { removeFromTree, restoreIntoTree, type RemovedEntry } from '../model/tree-removal'
import { ChangesStore } from './changes-store'
import { ErrorStore } from './error-store'
import { ExplorerStore, refreshPagedFolders } from './explorer-store'
import { LargestFilesStore } from './largest-files-store'
import { SortStore } from './sort-store'

/**
 * The targets without those inside another of them: a folder's entries go with it, and the
 * total asked about must not count them twice.
 */
export function outermostTargets(targets: ActionTarget[]): ActionTarget[] {
  const paths = targets.map((t) => t.path)
  const inside = (path: string) => paths.some((p) => p !== path && (path.startsWith(p + '/') || path.startsWith(p + '\\')))
  return targets.filter((t, index) => !inside(t.path) && paths.indexOf(t.path) === index)
}

/** An entry to act on, from the table, the treemap or a list. */
export interface ActionTarget {
  path: string
  size: number
  directory: boolean
}

export type RemovalKind = 'trash' | 'delete'

/** What the last action did, for the notice under the page. */
export interface ActionNotice {
  text: string
  /** The entries a trash moved, which Undo puts back; absent for a delete or a restore. */
  undo?: RemovedEntry[]
  /** Paths that could not be acted on, with why. */
  failures: { path: string; error: string }[]
  seq: number
}

interface FileActionsState {
  /** Whether this door lets the page change files; false until the backend says so. */
  allowed: boolean
  /** The entries the open context menu acts on. */
  menuTargets: ActionTarget[]
  /** Rows picked with Ctrl or Shift click in the table, by path: menus and keys act on all of them. */
  marked: ReadonlySet<string>
  setMarked: (paths: ReadonlySet<string>) => void
  /** The removal waiting for the person's yes. */
  pending: { kind: RemovalKind; targets: ActionTarget[] } | null
  busy: boolean
  notice: ActionNotice | null
  /** Bumped after every change of the tree, so that views holding listings of their own ask again. */
  treeVersion: number
  loadAllowed: () => Promise<void>
  setMenuTargets: (targets: ActionTarget[]) => void
  /** Asks for the confirmation of a removal; nothing when changes are not allowed. */
  requestRemoval: (kind: RemovalKind, targets: ActionTarget[]) => void
  cancelRemoval: () => void
  confirmRemoval: () => Promise<void>
  undo: () => Promise<void>
  dismissNotice: () => void
}

function failuresOf(report: RemovalReport) {
  return report.entries.filter((e) => !e.done).map((e) => ({ path: e.path, error: e.error ?? '' }))
}

/** Installs the root the backend answered and tells the views that hold listings of their own. */
function afterChange(report: RemovalReport) {
  const { root } = ExplorerStore.getState()
  if (report.root) {
    root.size = report.root.meta.size
    root.numsubdir = report.root.meta.num_subdir
    root.numsubfiles = report.root.meta.num_files
  }
  // A paged folder's pages are of the tree before: asked again, with their totals.
  refreshPagedFolders()
  FileActionsStore.setState((state) => ({ treeVersion: state.treeVersion + 1 }))
  const largest = LargestFilesStore.getState()
  if (largest.folderPath !== '') void largest.load(largest.folderPath, splitRelativePath(root.path, largest.folderPath))
  const changes = ChangesStore.getState()
  if (changes.stem !== '') void changes.load(changes.stem, changes.sinceDay)
}

function count(n: number) {
  return n === 1 ? '1 item' : `${n} items`
}

export const FileActionsStore = create<FileActionsState>()((set, get) => ({
  allowed: false,
  menuTargets: [],
  marked: new Set(),
  setMarked: (paths) => set({ marked: paths }),
  pending: null,
  busy: false,
  notice: null,
  treeVersion: 0,

  loadAllowed: async () => {
    try {
      set({ allowed: await changesAllowed() })
    } catch {
      set({ allowed: false })
    }
  },

  setMenuTargets: (targets) => set({ menuTargets: targets }),

  requestRemoval: (kind, targets) => {
    if (!get().allowed || targets.length === 0 || get().busy) return
    set({ pending: { kind, targets } })
  },

  cancelRemoval: () => set({ pending: null }),

  confirmRemoval: async () => {
    const pending = get().pending
    if (!pending) return
    // A large folder takes a while to delete: the notice says what is under way meanwhile.
    const underWay = pending.kind === 'trash' ? 'Moving to the Trash' : 'Deleting'
    set({
      pending: null,
      busy: true,
      marked: new Set(),
      notice: { text: `${underWay}: ${count(pending.targets.length)}…`, failures: [], seq: (get().notice?.seq ?? 0) + 1 },
    })
    const paths = pending.targets.map((t) => t.path)
    try {
      const report = await (pending.kind === 'trash' ? moveToTrash(paths) : deletePermanently(paths))
      // Entries a delete could not finish keep what is left of them: the backend walked them
      // again, and their folder lists them anew when opened.
      const gone = new Set(report.entries.filter((e) => e.done || pending.kind === 'delete').map((e) => e.path))
      const { root, treeComparison, selectedEntry } = ExplorerStore.getState()
      const removed = removeFromTree(
        root,
        pending.targets.filter((t) => gone.has(t.path)),
        treeComparison.compared,
      )
      const inside = (path: string) => [...gone].some((g) => path === g || path.startsWith(g + '/') || path.startsWith(g + '\\'))
      if (inside(selectedEntry.path)) ExplorerStore.getState().selectEntry(root)
      if (inside(ExplorerStore.getState().hoveredPath)) ExplorerStore.getState().setHoveredPath(root.path)
      afterChange(report)
      const done = report.entries.filter((e) => e.done).length
      const size = pending.targets.filter((t) => gone.has(t.path)).reduce((sum, t) => sum + t.size, 0)
      const verb = pending.kind === 'trash' ? 'Moved to the Trash' : 'Deleted'
      set({
        notice: {
          text: done > 0 ? `${verb}: ${count(done)} (${formatSize(size)})` : 'Nothing was removed',
          undo: pending.kind === 'trash' && done > 0 ? removed.filter((r) => report.entries.some((e) => e.done && e.path === r.path)) : undefined,
          failures: failuresOf(report),
          seq: (get().notice?.seq ?? 0) + 1,
        },
      })
    } catch (error) {
      set({ notice: null })
      ErrorStore.getState().appendError(error, pending.kind === 'trash' ? 'Move to the Trash' : 'Delete permanently')
    } finally {
      set({ busy: false })
    }
  },

  undo: async () => {
    const undo = get().notice?.undo
    if (!undo || get().busy) return
    set({ busy: true, notice: { text: `Restoring: ${count(undo.length)}…`, failures: [], seq: (get().notice?.seq ?? 0) + 1 } })
    try {
      const report = await restoreFromTrash(undo.map((r) => r.path))
      const back = new Set(report.entries.filter((e) => e.done).map((e) => e.path))
      const { root } = ExplorerStore.getState()
      restoreIntoTree(root, undo.filter((r) => back.has(r.path)))
      const { sortColumn, sortDirection } = SortStore.getState()
      sortTree(root, sortColumn, sortDirection)
      afterChange(report)
      set({
        notice: {
          text: back.size > 0 ? `Restored: ${count(back.size)}` : 'Nothing was restored',
          failures: failuresOf(report),
          seq: (get().notice?.seq ?? 0) + 1,
        },
      })
    } catch (error) {
      set({ notice: null })
      ErrorStore.getState().appendError(error, 'Restore from the Trash')
    } finally {
      set({ busy: false })
    }
  },

  dismissNotice: () => set({ notice: null }),
}))
