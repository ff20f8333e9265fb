// The context menu of the entries a view shows (table rows, treemap tiles, list items): open,
// reveal, copy the path, and, where this door allows it, move to the Trash or delete.

import type { MouseEvent, ReactNode } from 'react'
import { openEntry, revealInFileManager } from '../bridge/commands'
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuLabel,
  ContextMenuSeparator,
  ContextMenuShortcut,
  ContextMenuTrigger,
} from '../components/ui/context-menu'
import { formatSize } from '../model/format'
import { visibleName } from '../model/visible-name'
import { copyText } from '../platform/clipboard'
import { ErrorStore } from '../stores/error-store'
import { FileActionsStore, type ActionTarget } from '../stores/file-actions-store'
import { RevealStore } from '../stores/reveal-store'

interface EntryActionMenuProps {
  /** The entries a right click (or the Menu key) at this event acts on; none: no menu. */
  targetsAt: (event: MouseEvent) => ActionTarget[]
  children: ReactNode
}

function reveal(path: string) {
  revealInFileManager(path).catch((error) => ErrorStore.getState().appendError(error, `Reveal ${path}`))
}

function openFile(path: string) {
  openEntry(path).catch((error) => ErrorStore.getState().appendError(error, `Open ${path}`))
}

export function EntryActionMenu({ targetsAt, children }: EntryActionMenuProps) {
  const targets = FileActionsStore((state) => state.menuTargets)
  const allowed = FileActionsStore((state) => state.allowed)
  const { requestRemoval, setMenuTargets } = FileActionsStore.getState()
  const single = targets.length === 1 ? targets[0] : undefined
  const total = targets.reduce((sum, t) => sum + t.size, 0)

  const onContextMenu = (event: MouseEvent) => {
    const found = targetsAt(event)
    // No entry under the pointer: neither this menu nor the browser's.
    if (found.length === 0) {
      event.preventDefault()
      return
    }
    setMenuTargets(found)
  }

  return (
    <ContextMenu>
      <ContextMenuTrigger asChild onContextMenu={onContextMenu}>
        {children}
      </ContextMenuTrigger>
      <ContextMenuContent aria-label="Entry actions">
        <ContextMenuLabel>
          {single ? visibleName(single.path) : `${targets.length} items`} · {formatSize(total)}
        </ContextMenuLabel>
        {single?.directory && <ContextMenuItem onSelect={() => RevealStore.getState().reveal(single.path)}>Open</ContextMenuItem>}
        {/* Opening a file starts an application, so it goes with the door's leave to change files. */}
        {single && !single.directory && allowed && <ContextMenuItem onSelect={() => openFile(single.path)}>Open</ContextMenuItem>}
        {single && <ContextMenuItem onSelect={() => reveal(single.path)}>Reveal in file manager</ContextMenuItem>}
        <ContextMenuItem
          onSelect={() => copyText(targets.map((t) => t.path).join('\n')).catch((error) => console.warn('copy failed', error))}
        >
          {targets.length > 1 ? 'Copy paths' : 'Copy path'}
        </ContextMenuItem>
        {allowed && (
          <>
            <ContextMenuSeparator />
            <ContextMenuItem onSelect={() => requestRemoval('trash', targets)}>
              Move to Trash
              <ContextMenuShortcut>Del</ContextMenuShortcut>
            </ContextMenuItem>
            <ContextMenuItem destructive onSelect={() => requestRemoval('delete', targets)}>
              Delete permanently…
              <ContextMenuShortcut>⇧Del</ContextMenuShortcut>
            </ContextMenuItem>
          </>
        )}
      </ContextMenuContent>
    </ContextMenu>
  )
}
