import { create } from 'zustand'
import { ExplorerStore, republishRoot } from './explorer-store'
import { sortTree, type SortColumn, type SortDirection } from './sort-tree'

interface SortState {
  sortColumn: SortColumn
  sortDirection: SortDirection
  toggleSort: (column: SortColumn) => void
}

export const SortStore = create<SortState>()((set, get) => ({
  sortColumn: 'size',
  sortDirection: 'desc',
  toggleSort: (column) => {
    const { sortColumn, sortDirection } = get()
    if (column === sortColumn) set({ sortDirection: sortDirection === 'asc' ? 'desc' : 'asc' })
    else set({ sortColumn: column, sortDirection: 'desc' })
    const sort = get()
    sortTree(ExplorerStore.getState().root, sort.sortColumn, sort.sortDirection)
    republishRoot()
  },
}))
