// The notice after a trash, delete or restore: what was done, what could not be, and Undo for a
// move to the Trash.

import { X } from 'lucide-react'
import { useEffect } from 'react'
import { Button } from '../components/ui/button'
import { visibleName } from '../model/visible-name'
import { FileActionsStore } from '../stores/file-actions-store'

// Long enough to read and reach Undo; a notice with failures stays until closed.
const SHOWN_MS = 12000

export function ActionNoticeBar() {
  const notice = FileActionsStore((state) => state.notice)
  const busy = FileActionsStore((state) => state.busy)
  const { undo, dismissNotice } = FileActionsStore.getState()

  useEffect(() => {
    if (!notice || notice.failures.length > 0) return
    const timer = setTimeout(() => {
      const now = FileActionsStore.getState()
      // What is still under way stays until it ends.
      if (now.notice?.seq === notice.seq && !now.busy) dismissNotice()
    }, SHOWN_MS)
    return () => clearTimeout(timer)
  }, [notice, dismissNotice])

  if (!notice) return null
  return (
    <div
      role="status"
      className="fixed bottom-4 left-1/2 z-40 flex max-w-[min(40rem,calc(100vw-2rem))] -translate-x-1/2 flex-col gap-1 rounded-md border bg-popover px-4 py-2 text-sm text-popover-foreground shadow-lg"
    >
      <div className="flex items-center gap-3">
        <span className="flex-1">{notice.text}</span>
        {notice.undo && (
          <Button variant="outline" size="sm" className="h-7" disabled={busy} onClick={() => void undo()}>
            Undo
          </Button>
        )}
        <button type="button" aria-label="Close" className="text-muted-foreground hover:text-foreground" onClick={dismissNotice}>
          <X className="size-4" />
        </button>
      </div>
      {notice.failures.map((f) => (
        <p key={f.path} className="break-all font-mono text-xs text-destructive">
          {visibleName(f.path)}: {f.error}
        </p>
      ))}
    </div>
  )
}
