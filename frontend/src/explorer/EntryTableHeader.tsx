// The entry table's column titles; clicking one sorts by it.

import { Columns3 } from 'lucide-react'
import { Checkbox } from '../components/ui/checkbox'
import { cn } from '../components/ui/class-names'
import { Popover, PopoverContent, PopoverTrigger } from '../components/ui/popover'
import { SortStore } from '../stores/sort-store'
import { optionalColumns, TableColumnsStore } from '../stores/table-columns-store'
import type { SortColumn } from '../model/sort-tree'
import { SortIndicator } from './SortIndicator'

interface ColumnTitle {
  title: string
  width: string
  sortBy?: SortColumn
}

const fixedTitles: ColumnTitle[] = [
  { title: 'Name', width: 'min-w-0 flex-1 justify-start pl-1', sortBy: 'name' },
  { title: 'Size', width: 'w-24', sortBy: 'size' },
  { title: 'Prev', width: 'w-24' },
  { title: 'Change', width: 'w-24', sortBy: 'change' },
]

/** The optional columns' widths, shared with the rows. */
export const optionalWidths = { share: 'w-16', items: 'w-20', modified: 'w-32' } as const

/** The menu that shows and hides the optional columns. */
function ColumnChooser() {
  const shown = TableColumnsStore((state) => state.shown)
  const toggle = TableColumnsStore((state) => state.toggle)
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button type="button" aria-label="Choose columns" title="Choose columns" className="ml-1 rounded p-0.5 hover:text-header-text-hover">
          <Columns3 aria-hidden className="size-3.5" />
        </button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-60 p-3" aria-label="Columns">
        <div className="flex flex-col gap-2 font-sans text-sm font-normal">
          {optionalColumns.map(({ column, label }) => (
            <label key={column} className="flex items-center gap-2">
              <Checkbox checked={shown.includes(column)} onCheckedChange={(state) => toggle(column, state === true)} />
              {label}
            </label>
          ))}
        </div>
      </PopoverContent>
    </Popover>
  )
}

export function EntryTableHeader() {
  const sortColumn = SortStore((state) => state.sortColumn)
  const sortDirection = SortStore((state) => state.sortDirection)
  const shown = TableColumnsStore((state) => state.shown)
  const titles: ColumnTitle[] = [
    ...fixedTitles,
    ...optionalColumns.filter(({ column }) => shown.includes(column)).map(({ column, title }) => ({ title, width: optionalWidths[column] })),
    { title: 'Flag', width: 'w-[104px]' },
  ]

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
            {title === 'Flag' && <ColumnChooser />}
          </div>
        )
      })}
    </div>
  )
}
