import { useCallback, useMemo, useState } from 'react'
import type { ExplorerEntry } from './entry'
import { ExplorerStore } from './explorer-store'
import { HistoryStore } from './history-store'
import { splitRelativePath } from './path'
import { visibleRows, type VisibleRow } from './visible-rows'

function withId(ids: ReadonlySet<string>, id: string, present: boolean): ReadonlySet<string> {
  const next = new Set(ids)
  if (present) next.add(id)
  else next.delete(id)
  return next
}

/**
 * The entry tree's view state (open directories by id, the selected row) and what clicks and
 * keys do to it. It lives as long as the explorer page: every visit starts with all closed.
 */
export function useEntryTree() {
  const root = ExplorerStore((state) => state.root)
  const [openIds, setOpenIds] = useState<ReadonlySet<string>>(() => new Set())
  const [selectedKey, setSelectedKey] = useState<string | null>(null)
  const rows = useMemo(() => visibleRows(root, openIds), [root, openIds])

  /** Opens a directory, loading its children first when it has none yet (never loaded, empty, or failed). */
  const open = useCallback((entry: ExplorerEntry) => {
    if (entry.directory && (entry.children?.length ?? 0) === 0) {
      const explorer = ExplorerStore.getState()
      // Not awaited: the directory opens at once and its rows appear when the answer arrives.
      void explorer.addNewDirView(entry, splitRelativePath(explorer.root.path, entry.path))
    }
    setOpenIds((ids) => withId(ids, entry.id, true))
  }, [])

  const close = useCallback((entry: ExplorerEntry) => setOpenIds((ids) => withId(ids, entry.id, false)), [])

  const click = useCallback(
    (row: VisibleRow) => {
      const { entry } = row
      const explorer = ExplorerStore.getState()
      explorer.changeCurrentOverviewNode(entry)
      void HistoryStore.getState().queryDirEntryHistory(explorer.root.path, entry.path)
      if (entry.children !== undefined) {
        if (row.open) close(entry)
        else open(entry)
      }
      setSelectedKey(row.key)
    },
    [open, close],
  )

  const hover = useCallback((entry: ExplorerEntry) => {
    const explorer = ExplorerStore.getState()
    explorer.changeCurrentPath(entry.path)
    explorer.changeCurrentEntryDetails(entry.numsubdir, entry.numsubfiles)
  }, [])

  return { rows, selectedKey, setSelectedKey, open, close, click, hover }
}
