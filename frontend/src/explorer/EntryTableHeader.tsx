// The entry table's column titles; clicking one sorts by it.

import { cn } from '../components/ui/class-names'
import { SortStore } from '../stores/sort-store'
import type { SortColumn } from '../model/sort-tree'
import { SortIndicator } from './SortIndicator'

interface ColumnTitle {
  title: string
  width: string
  sortBy?: SortColumn
}

const titles: ColumnTitle[] = [
  { title: 'Name', width: 'min-w-0 flex-1 justify-start pl-1', sortBy: 'name' },
  { title: 'Size', width: 'w-24', sortBy: 'size' },
  { title: 'Prev', width: 'w-24' },
  { title: 'Change', width: 'w-24', sortBy: 'change' },
  { title: 'Flag', width: 'w-[104px]' },
]

export function EntryTableHeader() {
  const sortColumn = SortStore((state) => state.sortColumn)
  const sortDirection = SortStore((state) => state.sortDirection)

  return (
    <div role="row" className="flex h-8 shrink-0 select-none items-stretch pr-2 font-mono text-xs font-bold text-header-text">
      {titles.map(({ title, width, sortBy }, index) => {
        const active = sortBy !== undefined && sortBy === sortColumn
        return (
          <div
            key={title}
            role="columnheader"
            aria-sort={active ? (sortDirection === 'asc' ? 'ascending' : 'descending') : undefined}
            className={cn('relative flex items-center justify-end', width, index > 0 && 'px-2')}
          >
            {index > 0 && <span aria-hidden className="absolute left-0 top-1/2 h-4 w-px -translate-y-1/2 bg-header-line" />}
            {sortBy ? (
              <button
                type="button"
                className="flex cursor-pointer items-center font-bold hover:text-header-text-hover"
                onClick={() => SortStore.getState().toggleSort(sortBy)}
              >
                {title}
                {active && <SortIndicator direction={sortDirection} />}
              </button>
            ) : (
              title
            )}
          </div>
        )
      })}
    </div>
  )
}
