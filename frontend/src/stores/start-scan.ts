import { saveCurrentTree, scanTarget } from '../bridge/commands'
import { ErrorStore } from './error-store'
import { ExplorerStore } from './explorer-store'

export interface ScanChoice {
  /** A disk name as listed, or a folder path as typed. */
  target: string
  /** Compare with the snapshot chosen on the home page. */
  compare: boolean
  /** Save the new tree as a snapshot of the disk. */
  save: boolean
}

/**
 * Scans, saves when asked, and installs the scanned root. Answers whether the explorer may open;
 * a failure is listed and the previous tree stays.
 */
export async function startScan({ target, compare, save }: ScanChoice): Promise<boolean> {
  const { comparisonStem, installScannedRoot } = ExplorerStore.getState()
  try {
    const root = await scanTarget({ target, snapshotFile: comparisonStem, snapshotFlag: compare })
    // Saved from the tree the scan just installed in the backend.
    if (save) await saveCurrentTree(target)
    installScannedRoot(root, target)
    return true
  } catch (error) {
    ErrorStore.getState().appendError(error)
    console.error('Scan failed', error)
    return false
  }
}
