// The notice of folders the scan could not read.

import { TriangleAlert } from 'lucide-react'
import { Button } from '../components/ui/button'
import { Popover, PopoverContent, PopoverTrigger } from '../components/ui/popover'
import { UnreadableStore } from '../stores/unreadable-store'

/** Folders the scan could not list are left out of the tree and its sizes; this says so. */
export function UnreadableFolders() {
  const { count, paths } = UnreadableStore((state) => state.unreadable)
  if (count <= 0) return null
  const more = count - paths.length
  return (
    <div className="flex items-center gap-2 px-1 pb-1 text-xs text-muted-foreground">
      <TriangleAlert aria-hidden className="size-3.5 shrink-0 text-counts-text" />
      <span>{count === 1 ? '1 folder could not be read' : `${count} folders could not be read`}</span>
      <Popover>
        <PopoverTrigger asChild>
          <Button variant="outline" size="sm" className="h-5 px-2 text-xs">
            Show
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-[32rem] max-w-[90vw] p-2">
          <h2 className="pb-1 text-sm font-medium">Folders that could not be read</h2>
          <ul aria-label="Folders that could not be read" className="max-h-72 overflow-y-auto font-mono text-xs">
            {paths.map((path) => (
              <li key={path} className="break-all py-0.5">
                {path}
              </li>
            ))}
          </ul>
          {more > 0 && <p className="pt-1 text-xs text-muted-foreground">and {more} more</p>}
        </PopoverContent>
      </Popover>
    </div>
  )
}
