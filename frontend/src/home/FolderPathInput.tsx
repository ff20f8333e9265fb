// The folder path field of the Custom Path card, with its Browse button.

import { FolderSearch } from 'lucide-react'
import { pickFolder as openFolderDialog } from '../bridge/commands'
import { inDesktopWindow } from '../bridge/host'
import { Button } from '../components/ui/button'
import { Input } from '../components/ui/input'
import { ErrorStore } from '../stores/error-store'

/**
 * The folder to scan: typed, or chosen in the native dialog. The dialog exists only in the desktop
 * window; in a browser it would open on the machine running the server, so typing is the way.
 */
export function FolderPathInput({
  path,
  onPathChange,
  onEnter,
}: {
  path: string
  onPathChange: (path: string) => void
  onEnter: () => void
}) {
  const pickFolder = async () => {
    try {
      const chosen = await openFolderDialog()
      if (typeof chosen === 'string' && chosen !== '') onPathChange(chosen)
    } catch (error) {
      ErrorStore.getState().appendError(error, 'Choosing a folder')
      console.error('Failed to open directory dialog', error)
    }
  }

  return (
    <div className="flex w-full items-center gap-2">
      <Input
        className="h-9"
        placeholder="Enter custom path..."
        aria-label="Custom Path"
        value={path}
        onChange={(event) => onPathChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.nativeEvent.isComposing) onEnter()
        }}
      />
      {inDesktopWindow && (
        <Button variant="outline" size="icon" className="size-9" aria-label="Choose a folder" onClick={pickFolder}>
          <FolderSearch />
        </Button>
      )}
    </div>
  )
}
