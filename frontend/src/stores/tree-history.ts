// The history actions of the results: save, compare with a snapshot, stop comparing, compare two.

import { compareCurrentTree, openSnapshot, prepareComparison, saveCurrentTree } from '../bridge/commands'
import type { DirView } from '../bridge/wire'
import type { ListedSnapshot } from '../model/snapshot-list'
import { snapshotDay } from '../model/change-format'
import { forwardPair, localTimeOf, newestFirst, stemDateTime } from '../model/snapshot-time'
import { ChangesStore } from './changes-store'
import { ErrorStore } from './error-store'
import { ExplorerStore } from './explorer-store'
import { resetHistoryCache } from './history-store'
import { resetForecastCache } from './forecast-store'
import { ShownTreeStore, type ShownTree } from './shown-tree-store'
import { fetchSnapshotList, SnapshotListStore } from './snapshot-list-store'

// What the results can do with the history: save the tree on screen, compare it with a snapshot
// of its root, stop comparing, and compare two snapshots. Every comparison runs forward in time:
// the older side is the base.

/** A snapshot as the history actions need it. */
export interface SnapshotRef {
  stem: string
  /** Local save time, "YYYY-MM-DD hh:mm:ss". */
  dateTime: string
  root?: string
}

export function refOf(info: ListedSnapshot): SnapshotRef {
  return { stem: info.stem, dateTime: info.date_time, root: info.root }
}

/**
 * Shows `view` (compared with `stem`) as the tree on screen and asks where the space went. A tree
 * of the root already on screen keeps its open folders and selection.
 */
async function showCompared(view: DirView, root: string, stem: string) {
  const explorer = ExplorerStore.getState()
  const comparison = { compared: true, stem }
  if (explorer.scanned && explorer.root.path === root) await explorer.reinstallRoot(view, root, comparison)
  else explorer.installScannedRoot(view, root, comparison)
  void ChangesStore.getState().load(stem, snapshotDay(stemDateTime(stem) ?? stem))
}

/** Lists the snapshots again, for every list on the page; answers the new list. */
export async function refreshSnapshotList(): Promise<ListedSnapshot[]> {
  const list = await fetchSnapshotList()
  SnapshotListStore.getState().setPreviousSnapshots(list)
  return list
}

/** Whether comparing the shown snapshot with `ref` opens `ref` and compares it with the shown one. */
function opensNewer(shown: ShownTree, ref: SnapshotRef): shown is ShownTree & { stem: string } {
  return shown.kind === 'snapshot' && shown.stem !== null && localTimeOf(ref.dateTime) > shown.at
}

/**
 * Starts reading the snapshot that comparing with `ref` would read (the base of the comparison),
 * so the choice, when it comes, finds its rows read or on the way. Only a guess: a failure is
 * left to the comparison itself to report.
 */
export function prepareComparisonWith(ref: SnapshotRef) {
  const shown = ShownTreeStore.getState().shown
  if (!shown) return
  prepareComparison(opensNewer(shown, ref) ? shown.stem : ref.stem).catch(() => undefined)
}

/**
 * Compares the tree on screen with the snapshot `ref` without walking the disk again. When the
 * tree on screen is itself an older snapshot, the newer one is opened and compared with it
 * instead, so growth still reads as growth.
 */
export async function compareShownTreeWith(ref: SnapshotRef): Promise<void> {
  const shown = ShownTreeStore.getState().shown
  if (!shown) return
  try {
    if (opensNewer(shown, ref)) {
      const base = shown.stem
      const opened = await openSnapshot(ref.stem)
      const compared = await compareCurrentTree(base)
      ShownTreeStore.getState().setShown({
        kind: 'snapshot',
        root: shown.root,
        at: localTimeOf(ref.dateTime),
        stem: ref.stem,
        plainRoot: opened,
      })
      await showCompared(compared, shown.root, base)
      return
    }
    await showCompared(await compareCurrentTree(ref.stem), shown.root, ref.stem)
  } catch (error) {
    ErrorStore.getState().appendError(error, `Comparing ${shown.root} with snapshot ${ref.stem}`)
  }
}

/** Shows the tree on screen without its comparison, its open folders and selection kept. */
export async function stopComparing(): Promise<void> {
  const shown = ShownTreeStore.getState().shown
  if (!shown) return
  ChangesStore.getState().clear()
  await ExplorerStore.getState().reinstallRoot(shown.plainRoot, shown.root)
}

/**
 * Opens the newer of two snapshots compared with the older, whichever was picked first.
 * Answers whether the explorer may show the result.
 */
export async function compareSnapshots(first: ListedSnapshot, second: ListedSnapshot): Promise<boolean> {
  const { base, target } = forwardPair(first, second)
  const targetStem = target.stem
  const baseStem = base.stem
  try {
    const opened = await openSnapshot(targetStem)
    const compared = await compareCurrentTree(baseStem)
    const root = target.root ?? opened.name
    ShownTreeStore.getState().setShown({ kind: 'snapshot', root, at: localTimeOf(target.date_time), stem: targetStem, plainRoot: opened })
    await showCompared(compared, root, baseStem)
    return true
  } catch (error) {
    ErrorStore.getState().appendError(error, `Comparing snapshot ${baseStem} with ${targetStem}`)
    return false
  }
}

/**
 * The snapshot just saved of `root`: the newest of that root whose name carries the root's size.
 * The save answers nothing, and names are unique to the minute, root size and letter.
 */
export function savedSnapshotOf(list: readonly ListedSnapshot[], root: string, rootSize: number): ListedSnapshot | undefined {
  return newestFirst(list).find((info) => info.root === root && info.size === rootSize)
}

/** Saves the tree on screen as a snapshot; the notice names it and every snapshot list shows it. */
export async function saveShownTree(): Promise<void> {
  const shown = ShownTreeStore.getState().shown
  if (!shown) return
  try {
    await saveCurrentTree(shown.root)
    // Histories now have one more point.
    resetHistoryCache()
    resetForecastCache()
    const saved = savedSnapshotOf(await refreshSnapshotList(), shown.root, shown.plainRoot.meta.size)
    if (!saved) return
    const store = ShownTreeStore.getState()
    if (store.shown === shown) {
      store.setShown({ ...shown, stem: saved.stem })
      store.setSaved({ stem: saved.stem, dateTime: saved.date_time })
    }
  } catch (error) {
    ErrorStore.getState().appendError(error, `Saving a snapshot of ${shown.root}`)
  }
}
