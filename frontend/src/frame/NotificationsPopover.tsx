// The bell in the top bar and its list of failed calls.

import { BellIcon } from 'lucide-react'
import { useEffect, useState } from 'react'
import { Button } from '../components/ui/button'
import { Popover, PopoverContent, PopoverTrigger } from '../components/ui/popover'
import { ScrollArea } from '../components/ui/scroll-area'
import { WrappedPath } from '../components/WrappedPath'
import { ErrorStore, type ListedFailure } from '../stores/error-store'
import { failureLines } from '../model/failure-lines'
import { formatTimeOfDay } from '../model/format'

function NotificationItem({ failure }: { failure: ListedFailure }) {
  const { code, libraryText, userText } = failureLines(failure.error)
  return (
    <div className="min-w-0 rounded-md border border-notice-border bg-muted/30 p-3 hover:bg-muted/60">
      <p className="break-all text-[14px] font-bold text-notice-code">Error: {code}</p>
      <p data-when className="flex gap-2 text-xs text-muted-foreground">
        <time dateTime={new Date(failure.at).toISOString()} className="shrink-0 tabular-nums">
          {formatTimeOfDay(failure.at)}
        </time>
        {failure.about !== '' && (
          <span data-about className="min-w-0 break-words font-mono">
            <WrappedPath text={failure.about} />
          </span>
        )}
      </p>
      {libraryText !== undefined && (
        <p className="break-words text-xs font-medium">
          <WrappedPath text={libraryText} />
        </p>
      )}
      {userText !== undefined && (
        <p className="line-clamp-2 break-words text-xs italic text-muted-foreground">
          <WrappedPath text={userText} />
        </p>
      )}
    </div>
  )
}

/**
 * The bell of the top bar: a badge counts the failures that arrived while this control existed
 * and its list was closed; the list shows every failure of this run of the page.
 */
export function NotificationsPopover() {
  const failures = ErrorStore((state) => state.currentBackendErrors)
  const [open, setOpen] = useState(false)
  // Failures from before a page switch rebuilt the top bar count as seen.
  const [seenCount, setSeenCount] = useState(() => ErrorStore.getState().currentBackendErrors.length)

  // Whatever arrives while the list is open is seen there.
  useEffect(() => {
    if (open) setSeenCount(failures.length)
  }, [open, failures.length])

  const unseenCount = open ? 0 : Math.max(0, failures.length - seenCount)

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button variant="outline" size="icon" className="relative size-7">
          <BellIcon className="size-4" />
          <span className="sr-only">Toggle notifications</span>
          {unseenCount > 0 && (
            <span
              className="absolute -right-1 -top-1 flex size-3 items-center justify-center rounded-full bg-destructive text-[10px] leading-none text-white"
            >
              {unseenCount}
            </span>
          )}
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-80 p-0">
        <div className="flex items-center justify-between p-2">
          <h2 className="text-sm font-medium">Notifications</h2>
          <Button
            variant="ghost"
            size="sm"
            className="h-6 px-2 text-xs"
            disabled={failures.length === 0}
            onClick={() => ErrorStore.getState().clearErrors()}
          >
            Clear all
          </Button>
        </div>
        <ScrollArea className="h-[375px]">
          <div className="flex flex-col gap-1 p-2">
            {/* Newest first: the failure the user just caused is the one at hand. Keyed by
                position in the list, which only grows at its end. */}
            {failures
              .map((failure, position) => <NotificationItem key={position} failure={failure} />)
              .reverse()}
          </div>
        </ScrollArea>
      </PopoverContent>
    </Popover>
  )
}
