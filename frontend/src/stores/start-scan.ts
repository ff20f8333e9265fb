// Starting, saving, opening and cancelling a scan, and installing its tree: the steps the
// home page's buttons take.

import { cancelScan, checkScanRoot, openSnapshot, resolvePath, saveCurrentTree, scanTarget } from '../bridge/commands'
import type { ListedSnapshot } from '../model/snapshot-list'
import { localTimeOf } from '../model/snapshot-time'
import { isScanCancelled } from '../bridge/command-error'
import { ErrorStore } from './error-store'
import { ExplorerStore } from './explorer-store'
import { ScanStore } from './scan-store'
import { scanScopeArguments } from './scan-scope-store'
import { ShownTreeStore, withoutDiff } from './shown-tree-store'
import { refreshSnapshotList, savedSnapshotOf } from './tree-history'

export interface ScanChoice {
  /** A disk name as listed, or a folder path as typed. */
  target: string
  /** Compare with the snapshot chosen on the home page. */
  compare: boolean
  /** Save the new tree as a snapshot of the disk. */
  save: boolean
  /** The target was typed: it is spelled as a scan spells it first. Listed disk names already are. */
  typed?: boolean
}

/**
 * Scans, saves when asked, and installs the scanned root. Answers whether the explorer may open;
 * a failure is listed and the previous tree stays. A scan the user cancelled is no failure:
 * nothing is listed.
 */
export async function startScan({ target, compare, save, typed = false }: ScanChoice): Promise<boolean> {
  const { comparisonStem, installScannedRoot } = ExplorerStore.getState()
  const scan = { target, startedAt: Date.now() }
  ScanStore.getState().setRunningScan(scan)
  const scanEnded = () => {
    // A second scan started meanwhile (from a rebuilt card) owns the display now.
    if (ScanStore.getState().runningScan === scan) ScanStore.getState().setRunningScan(null)
  }
  let about = `Scan of ${target === '' ? '(no disk chosen)' : target}`
  ScanStore.getState().setRootProblem(null)
  let scanned = false
  let root = target
  try {
    // "~/projects/", "./projects" and "/data/projects" are one folder: the scan's root, its ids
    // and the snapshots it is compared with all use the one spelling.
    root = typed && target !== '' ? await resolvePath(target) : target
    const view = await scanTarget({ target: root, snapshotFile: comparisonStem, snapshotFlag: compare, ...scanScopeArguments() })
    scanned = true
    scanEnded()
    const scannedAt = Date.now()
    let stem: string | null = null
    // Saved from the tree the scan just installed in the backend.
    about = `Saving a snapshot of ${root}`
    if (save) {
      await saveCurrentTree(root)
      const saved = savedSnapshotOf(await refreshSnapshotList(), root, view.meta.size)
      stem = saved ? saved.stem : null
    }
    ShownTreeStore.getState().setShown({ kind: 'scan', root, at: scannedAt, stem, plainRoot: withoutDiff(view) })
    installScannedRoot(view, root, { compared: compare, stem: compare ? comparisonStem : '' })
    return true
  } catch (error) {
    scanEnded()
    if (isScanCancelled(error)) return false
    ErrorStore.getState().appendError(error, about)
    console.error('Scan failed', error)
    if (!scanned && root !== '') await explainRoot(root)
    return false
  }
}

/**
 * The scan answers one text for every root it cannot read; the user is told which case it is,
 * in plain words under the path field. Nothing is said when the path turns out fine (the scan
 * failed for another reason) or the check itself fails.
 */
async function explainRoot(target: string) {
  try {
    const problem = await checkScanRoot(target)
    if (problem) ScanStore.getState().setRootProblem({ target, problem })
  } catch (error) {
    console.warn('Checking the scan root failed', error)
  }
}

/**
 * Installs the tree saved in a snapshot, as if its root had just been scanned, compared with the
 * snapshot chosen on the home page when that is another one of the same root (the backend refuses
 * a comparison across roots). Answers whether the explorer may open.
 */
export async function openSavedSnapshot(snapshot: ListedSnapshot, snapshots: readonly ListedSnapshot[]): Promise<boolean> {
  const stem = snapshot.stem
  const { comparisonStem, installScannedRoot, setSnapshotFlag } = ExplorerStore.getState()
  const other = snapshots.find((info) => info.stem === comparisonStem)
  const compare = other !== undefined && comparisonStem !== stem && other.root === snapshot.root
  try {
    const view = await openSnapshot(stem)
    const root = snapshot.root ?? view.name
    setSnapshotFlag(compare)
    ShownTreeStore.getState().setShown({ kind: 'snapshot', root, at: localTimeOf(snapshot.date_time), stem, plainRoot: view })
    installScannedRoot(view, root, { compared: compare, stem: compare ? comparisonStem : '' })
    return true
  } catch (error) {
    if (isScanCancelled(error)) return false
    ErrorStore.getState().appendError(error, `Opening snapshot ${stem}`)
    console.error('Opening the snapshot failed', error)
    return false
  }
}

/** Asks the backend to stop the running scan, which then answers as cancelled. */
export async function cancelRunningScan() {
  try {
    await cancelScan()
  } catch (error) {
    ErrorStore.getState().appendError(error, 'Cancelling the scan')
  }
}
