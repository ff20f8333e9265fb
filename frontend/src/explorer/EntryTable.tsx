import { useVirtualizer } from '@tanstack/react-virtual'
import { useId, useRef, type KeyboardEvent } from 'react'
import { EntryRow, ROW_HEIGHT } from './EntryRow'
import { EntryTableHeader } from './EntryTableHeader'
import { treeKeyAction } from './tree-keys'
import { useEntryTree } from './use-entry-tree'

const OVERSCAN_ROWS = 20

// Thin scroll bars with a transparent track, in both themes.
const scrollBars =
  '[&::-webkit-scrollbar]:size-2 [&::-webkit-scrollbar-track]:bg-transparent [&::-webkit-scrollbar-thumb]:rounded-full ' +
  '[&::-webkit-scrollbar-thumb]:bg-gray-300 [&::-webkit-scrollbar-thumb:hover]:bg-gray-400 ' +
  'dark:[&::-webkit-scrollbar-thumb]:bg-neutral-500 dark:[&::-webkit-scrollbar-thumb:hover]:bg-neutral-400'

export function EntryTable() {
  const tree = useEntryTree()
  const { rows } = tree
  const scrollRef = useRef<HTMLDivElement>(null)
  const idPrefix = useId()
  const rowDomId = (key: string) => `${idPrefix}row-${key}`

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN_ROWS,
    getItemKey: (index) => rows[index].key,
    initialRect: { width: 600, height: 300 },
  })

  const selectedIndex = tree.selectedKey === null ? -1 : rows.findIndex((row) => row.key === tree.selectedKey)

  const onKeyDown = (event: KeyboardEvent) => {
    const visibleRowCount = Math.floor((scrollRef.current?.clientHeight ?? 0) / ROW_HEIGHT)
    const action = treeKeyAction(rows, selectedIndex, event.key, Math.max(1, visibleRowCount - 1))
    if (!action) return
    event.preventDefault()
    const row = rows[action.index]
    switch (action.kind) {
      case 'select':
        tree.setSelectedKey(row.key)
        virtualizer.scrollToIndex(action.index)
        break
      case 'open':
        tree.open(row.entry)
        break
      case 'close':
        tree.close(row.entry)
        break
      case 'click':
        tree.click(row)
        break
    }
  }

  return (
    // Header and rows scroll sideways together once the panel is narrower than the table.
    <div className={`h-full overflow-x-auto overflow-y-hidden ${scrollBars}`}>
      <div
        role="treegrid"
        aria-label="Entries"
        tabIndex={0}
        aria-activedescendant={selectedIndex >= 0 ? rowDomId(rows[selectedIndex].key) : undefined}
        onKeyDown={onKeyDown}
        className="flex h-full min-w-[600px] flex-col outline-none focus-visible:ring-1 focus-visible:ring-ring"
      >
        <EntryTableHeader />
        <div ref={scrollRef} role="rowgroup" className={`min-h-0 flex-1 overflow-y-auto overflow-x-hidden [scrollbar-gutter:stable] ${scrollBars}`}>
          <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => {
              const row = rows[item.index]
              return (
                <EntryRow
                  key={item.key}
                  row={row}
                  selected={row.key === tree.selectedKey}
                  domId={rowDomId(row.key)}
                  style={{ position: 'absolute', top: 0, left: 0, width: '100%', height: ROW_HEIGHT, transform: `translateY(${item.start}px)` }}
                  onClick={tree.click}
                  onHover={(hovered) => tree.hover(hovered.entry)}
                />
              )
            })}
          </div>
        </div>
      </div>
    </div>
  )
}
