// The confirmation of a move to the Trash or a permanent delete: how many entries, how much
// space, and for a delete the largest of them and the words that it cannot be undone.

import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '../components/ui/alert-dialog'
import { buttonVariants } from '../components/ui/button'
import { formatSize } from '../model/format'
import { visibleName } from '../model/visible-name'
import { FileActionsStore, type ActionTarget } from '../stores/file-actions-store'

const LISTED = 5

/** "Move 3 items (4.2 GB) to the Trash?" and its permanent counterpart. */
export function removalQuestion(kind: 'trash' | 'delete', targets: ActionTarget[]): string {
  const total = formatSize(targets.reduce((sum, t) => sum + t.size, 0))
  const what = targets.length === 1 ? `"${visibleName(targets[0].path.split(/[/\\]/).pop() ?? '')}"` : `${targets.length} items`
  return kind === 'trash' ? `Move ${what} (${total}) to the Trash?` : `Delete ${what} (${total}) permanently?`
}

export function RemovalDialog() {
  const pending = FileActionsStore((state) => state.pending)
  const { cancelRemoval, confirmRemoval } = FileActionsStore.getState()
  const largest = pending ? [...pending.targets].sort((a, b) => b.size - a.size).slice(0, LISTED) : []
  const permanent = pending?.kind === 'delete'

  return (
    <AlertDialog open={pending !== null} onOpenChange={(open) => !open && cancelRemoval()}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{pending && removalQuestion(pending.kind, pending.targets)}</AlertDialogTitle>
          <AlertDialogDescription>
            {permanent
              ? 'This cannot be undone: the entries do not go to the Trash. Links are removed, never what they point to.'
              : 'The file manager can restore them from the Trash, and so can Undo in the notice that follows.'}
          </AlertDialogDescription>
        </AlertDialogHeader>
        {(permanent || largest.length > 1) && (
          <ul aria-label="Largest entries" className="max-h-40 space-y-1 overflow-y-auto rounded-md bg-muted p-2 font-mono text-xs">
            {largest.map((t) => (
              <li key={t.path} className="flex gap-2">
                <span className="min-w-0 flex-1 truncate">{visibleName(t.path)}</span>
                <span className="shrink-0 tabular-nums">{formatSize(t.size)}</span>
              </li>
            ))}
            {pending && pending.targets.length > LISTED && (
              <li className="text-muted-foreground">and {pending.targets.length - LISTED} more</li>
            )}
          </ul>
        )}
        <AlertDialogFooter>
          <AlertDialogCancel autoFocus>Cancel</AlertDialogCancel>
          <AlertDialogAction
            className={permanent ? buttonVariants({ variant: 'destructive' }) : undefined}
            onClick={() => void confirmRemoval()}
          >
            {permanent ? 'Delete permanently' : 'Move to Trash'}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  )
}
