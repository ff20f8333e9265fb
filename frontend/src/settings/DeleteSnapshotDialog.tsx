// The confirmation before a snapshot is deleted.

import { Trash2Icon } from 'lucide-react'
import { deleteSnapshot as deleteSnapshotFile } from '../bridge/commands'
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
  AlertDialogTrigger,
} from '../components/ui/alert-dialog'
import { Button } from '../components/ui/button'
import { ErrorStore } from '../stores/error-store'
import { fetchSnapshotList, SnapshotListStore } from '../stores/snapshot-list-store'
import { formatDateTime, formatSize } from '../model/format'

/**
 * Deletes one snapshot and lists the snapshots again. A failure of either step is listed and
 * leaves the selection, so the user sees which snapshot is still there.
 */
async function deleteSnapshot(stem: string, onDeleted: () => void) {
  try {
    await deleteSnapshotFile(stem)
    SnapshotListStore.getState().setPreviousSnapshots(await fetchSnapshotList())
    onDeleted()
  } catch (error) {
    ErrorStore.getState().appendError(error, `Deleting snapshot ${stem}`)
  }
}

/** "Delete Selected" and its confirmation; `stem` is empty while no snapshot is selected. */
export function DeleteSnapshotDialog({ stem, onDeleted }: { stem: string; onDeleted: () => void }) {
  const info = SnapshotListStore((state) => state.previousSnapshots.find((listed) => listed.stem === stem))
  return (
    <AlertDialog>
      <AlertDialogTrigger asChild>
        <Button size="sm" disabled={stem === ''}>
          <Trash2Icon />
          Delete Selected
        </Button>
      </AlertDialogTrigger>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Delete Snapshot?</AlertDialogTitle>
          <AlertDialogDescription>This will permanently delete the selected snapshot from your disk.</AlertDialogDescription>
          {info && (
            <p className="rounded-md bg-muted p-2 text-sm" aria-label="Snapshot to delete">
              Drive {info.drive_letter}, {formatDateTime(info.date_time)}, {formatSize(info.size)}
              <span className="block font-mono text-xs text-muted-foreground">{stem}</span>
            </p>
          )}
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          {/* The dialog closes at once; the answers arrive after it. */}
          <AlertDialogAction className="bg-danger text-white hover:bg-danger-hover" onClick={() => deleteSnapshot(stem, onDeleted)}>
            Delete
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  )
}
