// The created and modified dates of an entry, as the details panel shows them.

import { Clock } from 'lucide-react'

/** The date part in the user's locale and time zone; "N/A" for entries without dates (the scanned root). */
export function localDate(millis: number | undefined): string {
  return millis === undefined ? 'N/A' : new Date(millis).toLocaleDateString()
}

function DateBox({ label, millis }: { label: string; millis: number | undefined }) {
  return (
    <div role="group" aria-label={label} className="flex min-w-[150px] flex-1 items-center gap-2 rounded-lg border px-3 py-2 text-xs [@media(max-height:900px)]:py-1.5">
      <Clock aria-hidden className="size-3.5 shrink-0 text-muted-foreground" />
      <span className="flex-1 font-mono tabular-nums">
        {localDate(millis)}
      </span>
      <span className="border-l pl-2 text-muted-foreground">{label}</span>
    </div>
  )
}

export function EntryDates({ created, modified }: { created?: number; modified?: number }) {
  return (
    <div className="flex flex-wrap gap-2">
      <DateBox label="Created" millis={created} />
      <DateBox label="Modified" millis={modified} />
    </div>
  )
}
