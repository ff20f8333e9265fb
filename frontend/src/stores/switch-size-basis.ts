// Switching the size the explorer shows: the same tree, its open folders and selection kept,
// every size asked again in the other basis.

import { compareCurrentTree, treeRoot } from '../bridge/commands'
import type { SizeUsage } from '../bridge/wire'
import { ErrorStore } from './error-store'
import { ExplorerStore } from './explorer-store'
import { ShownTreeStore, withoutDiff } from './shown-tree-store'
import { SizeBasisStore } from './size-basis-store'

/** Shows sizes in `usage` from now on; a tree on screen is listed again without a new scan. */
export async function switchSizeBasis(usage: SizeUsage): Promise<void> {
  SizeBasisStore.getState().setWanted(usage)
  const explorer = ExplorerStore.getState()
  if (!explorer.scanned) return
  const comparison = explorer.treeComparison
  const path = explorer.root.path
  try {
    const plain = await treeRoot()
    const view = comparison.compared ? await compareCurrentTree(comparison.stem) : plain
    // Dropping the comparison later shows the root in the size now wanted.
    const shown = ShownTreeStore.getState().shown
    if (shown && shown.root === path) ShownTreeStore.setState({ shown: { ...shown, plainRoot: withoutDiff(plain) } })
    await ExplorerStore.getState().reinstallRoot(view, path, comparison)
  } catch (error) {
    ErrorStore.getState().appendError(error, `Showing ${usage === 'disk' ? 'disk usage' : 'apparent sizes'}`)
  }
}
