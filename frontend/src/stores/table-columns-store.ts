// The entry table's optional columns, chosen in its column menu and kept between visits.

import { create } from 'zustand'

export type OptionalColumn = 'share' | 'items' | 'modified'

export const optionalColumns: { column: OptionalColumn; title: string; label: string }[] = [
  { column: 'share', title: '%', label: '% of parent' },
  { column: 'items', title: 'Items', label: 'Items below (at any depth)' },
  { column: 'modified', title: 'Modified', label: 'Modified date' },
]

const storageKey = 'ovelle-table-columns'

function storedColumns(): OptionalColumn[] {
  try {
    const saved: unknown = JSON.parse(localStorage.getItem(storageKey) ?? '[]')
    if (!Array.isArray(saved)) return []
    return optionalColumns.map(({ column }) => column).filter((column) => saved.includes(column))
  } catch {
    return []
  }
}

interface TableColumnsState {
  /** Shown, in the table's order. */
  shown: OptionalColumn[]
  toggle: (column: OptionalColumn, on: boolean) => void
}

export const TableColumnsStore = create<TableColumnsState>()((set, get) => ({
  shown: storedColumns(),
  toggle: (column, on) => {
    const wanted = new Set(get().shown)
    if (on) wanted.add(column)
    else wanted.delete(column)
    const shown = optionalColumns.map((c) => c.column).filter((c) => wanted.has(c))
    try {
      localStorage.setItem(storageKey, JSON.stringify(shown))
    } catch {
      // Kept for this visit only.
    }
    set({ shown })
  },
}))
