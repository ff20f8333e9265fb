// The entry tree as a virtualised table: only the rows in view exist, so a folder of 100,000
// files scrolls freely.

import { useVirtualizer } from '@tanstack/react-virtual'
import { useEffect, useId, useRef, type KeyboardEvent, type MouseEvent } from 'react'
import { EntryActionMenu } from './EntryActionMenu'
import { EntryRow, INDENT_PER_LEVEL, ROW_HEIGHT } from './EntryRow'
import { EntryTableHeader } from './EntryTableHeader'
import { treeKeyAction } from '../model/tree-keys'
import { useEntryTree } from './use-entry-tree'
import type { ExplorerEntry } from '../model/entry'
import { ExplorerStore, loadPage, watchChildrenLoads } from '../stores/explorer-store'
import { ItemsBelowStore } from '../stores/items-below-store'
import { TableColumnsStore } from '../stores/table-columns-store'
import { splitRelativePath } from '../model/path'
import { FileActionsStore, outermostTargets, type ActionTarget } from '../stores/file-actions-store'
import { formatSize } from '../model/format'

/** An entry of the table as something to act on; none for the root and for deleted records. */
export function actionTarget(entry: ExplorerEntry): ActionTarget[] {
  if (entry.path === ExplorerStore.getState().root.path || entry.diff?.deleted_flag) return []
  return [{ path: entry.path, size: entry.size, directory: entry.directory }]
}

const OVERSCAN_ROWS = 20

// Thin scroll bars with a transparent track; the thumb's colours come with the theme.
const scrollBars =
  '[&::-webkit-scrollbar]:size-2 [&::-webkit-scrollbar-track]:bg-transparent [&::-webkit-scrollbar-thumb]:rounded-full ' +
  '[&::-webkit-scrollbar-thumb]:bg-scrollbar-thumb [&::-webkit-scrollbar-thumb:hover]:bg-scrollbar-thumb-hover'

/**
 * While the Items column is shown, every folder listed is counted too, and so are those already
 * open when it is turned on. A new tree, or one changed by a trash or delete, is counted afresh.
 */
function useItemCounts(rootId: string) {
  const itemsShown = TableColumnsStore((state) => state.shown.includes('items'))
  const treeVersion = FileActionsStore((state) => state.treeVersion)
  useEffect(() => {
    ItemsBelowStore.getState().clear()
    if (!itemsShown) return
    const { root } = ExplorerStore.getState()
    const count = (entry: ExplorerEntry) => {
      if (entry.children === undefined || entry.diff?.deleted_flag) return
      void ItemsBelowStore.getState().load(entry.path, splitRelativePath(root.path, entry.path))
      for (const child of entry.children) if (child.children && child.children.length > 0) count(child)
    }
    count(root)
    return watchChildrenLoads((entry, pathList) => {
      if (!entry.diff?.deleted_flag) void ItemsBelowStore.getState().load(entry.path, pathList)
    })
  }, [itemsShown, rootId, treeVersion])
}

export function EntryTable() {
  const tree = useEntryTree()
  const { rows } = tree
  const scrollRef = useRef<HTMLDivElement>(null)
  const idPrefix = useId()
  const rowDomId = (index: number) => `${idPrefix}row-${index}`

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN_ROWS,
    initialRect: { width: 600, height: 300 },
  })

  const { selectedIndex, revealed } = tree

  // The pages of paged folders that the rows in view (and the overscan) need are asked for.
  const items = virtualizer.getVirtualItems()
  const firstDrawn = items[0]?.index ?? 0
  const lastDrawn = items.at(-1)?.index ?? -1
  useEffect(() => {
    for (const { folder, page } of rows.missingPages(firstDrawn, lastDrawn)) loadPage(folder, page)
  }, [rows, firstDrawn, lastDrawn])

  // A row revealed from another view is scrolled into the middle once its position is known.
  const scrolledFor = useRef(0)
  useEffect(() => {
    if (revealed === scrolledFor.current || selectedIndex < 0) return
    scrolledFor.current = revealed
    virtualizer.scrollToIndex(selectedIndex, { align: 'center' })
  }, [revealed, selectedIndex, virtualizer])

  const drawnIds = new Set<string>()

  const marked = FileActionsStore((state) => state.marked)
  const rootId = ExplorerStore((state) => state.root.id)
  // Picks belong to the tree they were made in.
  useEffect(() => FileActionsStore.getState().setMarked(new Set()), [rootId])
  useItemCounts(rootId)
  // Picks on pages no longer kept are let go with them: only kept rows are read.
  const markedTargets = () => {
    if (marked.size === 0) return []
    const picked: ActionTarget[] = []
    for (const row of rows.loaded()) if (marked.has(row.entry.path)) picked.push(...actionTarget(row.entry))
    return outermostTargets(picked)
  }
  const selectedTargets = () =>
    marked.size > 0 ? markedTargets() : selectedIndex >= 0 ? actionTarget(rows.at(selectedIndex)!.entry) : []
  const markedSize = markedTargets().reduce((sum, t) => sum + t.size, 0)

  // Ctrl click picks a row or lets it go; Shift click picks every row from the selected one; a
  // plain click drops the picks.
  const onRowClick = (index: number, event: MouseEvent) => {
    const { setMarked } = FileActionsStore.getState()
    const { entry } = rows.at(index)!
    if (entry.pending) return
    const path = entry.path
    if (event.ctrlKey || event.metaKey) {
      const next = new Set(marked.size === 0 && selectedIndex >= 0 ? [rows.at(selectedIndex)!.entry.path] : marked)
      if (next.has(path)) next.delete(path)
      else next.add(path)
      setMarked(next)
      tree.moveTo(index)
      return
    }
    if (event.shiftKey && selectedIndex >= 0) {
      const [from, to] = [Math.min(selectedIndex, index), Math.max(selectedIndex, index)]
      const picked = new Set<string>()
      for (let at = from; at <= to; at++) {
        const row = rows.at(at)!
        if (!row.entry.pending) picked.add(row.entry.path)
      }
      setMarked(picked)
      return
    }
    if (marked.size > 0) setMarked(new Set())
    tree.click(index)
  }

  // A right click selects its row first, as file managers do; the Menu key or Shift+F10 acts on
  // the selected row.
  const targetsAt = (event: MouseEvent) => {
    const row = (event.target as Element).closest('[role="row"]')
    const index = row?.id.startsWith(`${idPrefix}row-`) ? Number(row.id.slice(`${idPrefix}row-`.length)) : -1
    if (index >= 0 && index < rows.length) {
      // A right click on a picked row acts on every pick; elsewhere it drops them.
      const { entry } = rows.at(index)!
      if (entry.pending) return []
      if (marked.has(entry.path)) return markedTargets()
      if (marked.size > 0) FileActionsStore.getState().setMarked(new Set())
      tree.moveTo(index)
      return actionTarget(entry)
    }
    return event.target === event.currentTarget ? selectedTargets() : []
  }

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Delete') {
      event.preventDefault()
      FileActionsStore.getState().requestRemoval(event.shiftKey ? 'delete' : 'trash', selectedTargets())
      return
    }
    const visibleRowCount = Math.floor((scrollRef.current?.clientHeight ?? 0) / ROW_HEIGHT)
    const action = treeKeyAction(rows, selectedIndex, event.key, Math.max(1, visibleRowCount - 1))
    if (!action) return
    event.preventDefault()
    const row = rows.at(action.index)!
    switch (action.kind) {
      case 'select':
        tree.moveTo(action.index)
        virtualizer.scrollToIndex(action.index)
        break
      case 'open':
        tree.open(row.entry)
        break
      case 'close':
        tree.close(row.entry)
        break
      case 'click':
        tree.click(action.index)
        break
    }
  }

  return (
    // Header and rows scroll sideways together once the panel is narrower than the table.
    <div className={`h-full min-h-0 flex-1 overflow-x-auto overflow-y-hidden ${scrollBars}`}>
      <EntryActionMenu targetsAt={targetsAt}>
      <div
        role="treegrid"
        aria-label="Entries"
        tabIndex={0}
        aria-activedescendant={selectedIndex >= 0 ? rowDomId(selectedIndex) : undefined}
        onKeyDown={onKeyDown}
        className="flex h-full min-w-[600px] flex-col outline-none focus-visible:ring-1 focus-visible:ring-ring"
      >
        <EntryTableHeader />
        {marked.size > 0 && (
          <p role="status" className="shrink-0 border-b border-row-line px-2 py-0.5 text-xs text-muted-foreground">
            {marked.size} selected · {formatSize(markedSize)}
          </p>
        )}
        <div ref={scrollRef} role="rowgroup" className={`min-h-0 flex-1 overflow-y-auto overflow-x-hidden [scrollbar-gutter:stable] ${scrollBars}`}>
          <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => {
              const row = rows.at(item.index)!
              if (row.entry.pending)
                return (
                  <div
                    key={row.entry.id}
                    id={rowDomId(item.index)}
                    role="row"
                    aria-level={row.level + 1}
                    aria-busy="true"
                    aria-label="Loading"
                    className="border-b border-row-line px-2 text-xs text-muted-foreground"
                    style={{ position: 'absolute', top: 0, left: 0, width: '100%', height: ROW_HEIGHT, transform: `translateY(${item.start}px)`, paddingLeft: row.level * INDENT_PER_LEVEL + 28 }}
                  >
                    …
                  </div>
                )
              // Ids are unique but for files that share the fallback id: those get their position.
              const id = row.entry.id
              const key = drawnIds.has(id) ? `${id}@${item.index}` : id
              drawnIds.add(id)
              return (
                <EntryRow
                  key={key}
                  row={row}
                  selected={id === tree.selectedId}
                  marked={marked.has(row.entry.path)}
                  domId={rowDomId(item.index)}
                  style={{ position: 'absolute', top: 0, left: 0, width: '100%', height: ROW_HEIGHT, transform: `translateY(${item.start}px)` }}
                  onClick={(event) => onRowClick(item.index, event)}
                  onHover={tree.hover}
                />
              )
            })}
          </div>
        </div>
      </div>
      </EntryActionMenu>
    </div>
  )
}
