// The entry tree's state as a hook: open folders, selection and loading of children. Kept apart
// from the table so that the table only draws.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
import type { ExplorerEntry } from '../model/entry'
import { ExplorerStore, findInPages } from '../stores/explorer-store'
import { HistoryStore } from '../stores/history-store'
import { splitRelativePath } from '../model/path'
import { isChanged } from '../model/changed-only'
import { ChangedOnlyStore } from '../stores/changed-only-store'
import { RevealStore } from '../stores/reveal-store'
import { TreeViewStore, type TreeSelection } from '../stores/tree-view-store'
import { findEntryLoading } from '../model/find-entry'
import { treeRows, type VisibleRow } from '../model/visible-rows'

function withId(ids: ReadonlySet<string>, id: string, present: boolean): ReadonlySet<string> {
  const next = new Set(ids)
  if (present) next.add(id)
  else next.delete(id)
  return next
}

/**
 * The entry tree's view state (open directories and the selection, both by id) and what clicks
 * and keys do to it. It lives as long as the tree: a visit back to the same results finds it as
 * it was left.
 */
export function useEntryTree() {
  const root = ExplorerStore((state) => state.root)
  const { openIds, selection, setOpenIds, setSelection } = TreeViewStore()
  const changedOnly = ChangedOnlyStore((state) => state.changedOnly)
  const comparing = ExplorerStore((state) => state.treeComparison.compared)
  const keep = changedOnly && comparing ? isChanged : undefined
  const rows = useMemo(() => treeRows(root, openIds, keep), [root, openIds, keep])
  const revealed = useReveal(setOpenIds, setSelection)

  // Worked out once per change of rows or selection, not on every scroll frame.
  const selectedIndex = useMemo(() => {
    if (!selection) return -1
    const standing = rows.at(selection.index)
    if (standing?.entry.id === selection.id) return selection.index
    // A pending row keeps its place: its entry is not known yet.
    if (standing?.entry.pending && selection.id.startsWith(`${standing.parent?.id}@`)) return selection.index
    return rows.indexOfId(selection.id)
  }, [rows, selection])

  // A pending row selected by a key becomes its entry once its page arrives.
  useEffect(() => {
    if (!selection || !selection.id.includes('@')) return
    const standing = rows.at(selection.index)
    if (!standing || standing.entry.pending) return
    setSelection({ id: standing.entry.id, index: selection.index })
    const explorer = ExplorerStore.getState()
    explorer.selectEntry(standing.entry)
    void HistoryStore.getState().queryDirEntryHistory(explorer.root.path, standing.entry.path)
  }, [rows, selection, setSelection])

  const select = useCallback((index: number) => setSelection({ id: rows.at(index)!.entry.id, index }), [rows])

  /** Opens a directory, loading its children first when it has none yet (never loaded, empty, or failed). */
  const open = useCallback((entry: ExplorerEntry) => {
    if (entry.directory && (entry.children?.length ?? 0) === 0 && !entry.paged) {
      const explorer = ExplorerStore.getState()
      // Not awaited: the directory opens at once and its rows appear when the answer arrives.
      void explorer.loadChildren(entry, splitRelativePath(explorer.root.path, entry.path))
    }
    setOpenIds((ids) => withId(ids, entry.id, true))
  }, [])

  const close = useCallback((entry: ExplorerEntry) => setOpenIds((ids) => withId(ids, entry.id, false)), [])

  /** The details panel and the history follow the entry. */
  const show = useCallback((entry: ExplorerEntry) => {
    const explorer = ExplorerStore.getState()
    explorer.selectEntry(entry)
    void HistoryStore.getState().queryDirEntryHistory(explorer.root.path, entry.path)
  }, [])

  /** The selection moved by a key: it shows the entry as a click does, without opening anything. */
  const moveTo = useCallback(
    (index: number) => {
      const { entry } = rows.at(index)!
      if (!entry.pending) show(entry)
      select(index)
    },
    [rows, show, select],
  )

  const click = useCallback(
    (index: number) => {
      const { entry, open: isOpen } = rows.at(index)!
      if (entry.pending) return
      show(entry)
      if (entry.children !== undefined) {
        if (isOpen) close(entry)
        else open(entry)
      }
      select(index)
    },
    [rows, open, close, select, show],
  )

  const hover = useCallback((row: VisibleRow) => {
    const explorer = ExplorerStore.getState()
    explorer.setHoveredPath(row.entry.path)
    explorer.setHoveredCounts(row.entry.numsubdir, row.entry.numsubfiles)
  }, [])

  // A comparison attached or dropped shows its changes at once: the root opens if it was closed
  // (open folders below it stay open, listed again with the new comparison).
  const comparedWith = ExplorerStore((state) => (state.treeComparison.compared ? state.treeComparison.stem : ''))
  const shownComparison = useRef(comparedWith)
  useEffect(() => {
    if (shownComparison.current === comparedWith) return
    shownComparison.current = comparedWith
    open(ExplorerStore.getState().root)
  }, [comparedWith, open])

  return { rows, selectedId: selection?.id ?? null, selectedIndex, select, moveTo, open, close, click, hover, revealed }
}

/**
 * Shows the entries asked for through the reveal store: opens their parents (loading them on the
 * way), selects them and shows their details and history, as a click on their row would.
 * Answers the number of the last request done, for the table to scroll to the row.
 */
function useReveal(
  setOpenIds: (update: (ids: ReadonlySet<string>) => ReadonlySet<string>) => void,
  setSelection: (selection: TreeSelection) => void,
) {
  const request = RevealStore((state) => state.request)
  // A request made before this page was built belongs to an earlier visit.
  const firstSeq = useRef(request?.seq ?? 0)
  const [revealed, setRevealed] = useState(0)

  useEffect(() => {
    if (!request || request.seq <= firstSeq.current) return
    let superseded = false
    void (async () => {
      const explorer = ExplorerStore.getState()
      const found = await findEntryLoading(explorer.root, request.path, explorer.loadChildren, findInPages)
      if (superseded || !found) return
      setOpenIds((ids) => {
        const next = new Set(ids)
        for (const ancestor of found.ancestors) next.add(ancestor.id)
        return next
      })
      // The position is found from the id once the opened rows are listed.
      setSelection({ id: found.entry.id, index: -1 })
      explorer.selectEntry(found.entry)
      void HistoryStore.getState().queryDirEntryHistory(explorer.root.path, found.entry.path)
      setRevealed(request.seq)
    })()
    return () => {
      superseded = true
    }
  }, [request, setOpenIds, setSelection])

  return revealed
}
