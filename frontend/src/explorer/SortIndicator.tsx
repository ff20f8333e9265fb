// The arrow beside the sorted column's title.

import { ArrowDown, ArrowUp } from 'lucide-react'
import type { SortDirection } from '../model/sort-tree'

export function SortIndicator({ direction }: { direction: SortDirection }) {
  const Arrow = direction === 'asc' ? ArrowUp : ArrowDown
  return <Arrow aria-hidden className="ml-0.5 size-3 shrink-0" />
}
