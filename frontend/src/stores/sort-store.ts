// The entry table's sort column and direction.

import { create } from 'zustand'
import type { SortColumn, SortDirection } from '../model/sort-tree'

interface SortState {
  sortColumn: SortColumn
  sortDirection: SortDirection
  /** The same column flips the direction; another column starts descending. The explorer store re-sorts the tree. */
  toggleSort: (column: SortColumn) => void
}

export const SortStore = create<SortState>()((set, get) => ({
  sortColumn: 'size',
  sortDirection: 'desc',
  toggleSort: (column) => {
    const { sortColumn, sortDirection } = get()
    if (column === sortColumn) set({ sortDirection: sortDirection === 'asc' ? 'desc' : 'asc' })
    else set({ sortColumn: column, sortDirection: 'desc' })
  },
}))
