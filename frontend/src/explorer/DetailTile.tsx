// One tile of the details panel: an icon, a label and a figure.

import type { LucideIcon } from 'lucide-react'
import { cn } from '../components/ui/class-names'

interface DetailTileProps {
  icon: LucideIcon
  label: string
  value: string
  /** The first tile of a grid row stands out as a bordered card. */
  lead?: boolean
  valueClassName: string
}

export function DetailTile({ icon: Icon, label, value, lead = false, valueClassName }: DetailTileProps) {
  return (
    <div role="group" aria-label={label} className={cn('flex flex-col gap-1 rounded-[8px] p-3 [@media(max-height:900px)]:gap-0.5 [@media(max-height:900px)]:px-3 [@media(max-height:900px)]:py-2', lead ? 'border bg-card shadow-sm' : 'bg-muted/40')}>
      <div className="flex items-start gap-1 text-xs font-bold uppercase text-muted-foreground">
        <Icon aria-hidden className="mt-0.5 size-3 shrink-0" />
        <span>{label}</span>
      </div>
      <div className={cn('truncate font-mono tabular-nums', valueClassName)}>
        {value}
      </div>
    </div>
  )
}
