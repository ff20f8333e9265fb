// Whether a scan may be compared with the selected snapshot, and why not.

import type { ListedSnapshot } from './snapshot-list'

export interface CompareChoice {
  /** Whether the Compare option may be ticked. */
  allowed: boolean
  /** Why not, or which snapshots would fit; absent when there is nothing to say. */
  reason?: string
}

/**
 * Whether a scan of `target` can be compared with the selected snapshot. The backend refuses a
 * snapshot of another root, so the option says so before the scan instead of failing after it.
 * Snapshots saved without their root (older files, all of whole disks) cannot be checked: they are
 * allowed when `unknownRootFits`.
 */
export function compareChoice(
  snapshots: readonly ListedSnapshot[],
  selectedStem: string,
  target: string,
  unknownRootFits: boolean,
): CompareChoice {
  const selected = selectedStem === '' ? undefined : snapshots.find((info) => info.stem === selectedStem)
  const fitting = snapshots.filter((info) => info.root === target)
  if (!selected) {
    const someMayFit = unknownRootFits && snapshots.some((info) => info.root === undefined)
    if (target !== '' && snapshots.length > 0 && fitting.length === 0 && !someMayFit)
      return { allowed: false, reason: `No saved snapshot of ${target} to compare with.` }
    return { allowed: false }
  }
  if (selected.root === undefined) return unknownRootFits ? { allowed: true } : { allowed: false, reason: 'The selected snapshot does not say which folder it is of.' }
  if (target === '' || selected.root === target) return { allowed: true }
  const others =
    fitting.length === 0
      ? `No saved snapshot of ${target} yet.`
      : `${fitting.length} snapshot${fitting.length === 1 ? '' : 's'} of ${target} ${fitting.length === 1 ? 'is' : 'are'} listed.`
  return { allowed: false, reason: `The selected snapshot is of ${selected.root}, not of ${target}. ${others}` }
}
