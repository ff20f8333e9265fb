import { FolderSearch } from 'lucide-react'
import { pickFolder as openFolderDialog } from '../bridge/commands'
import { Button } from '../components/ui/button'
import { Input } from '../components/ui/input'
import { ErrorStore } from '../stores/error-store'

export function FolderPathInput({ path, onPathChange }: { path: string; onPathChange: (path: string) => void }) {
  const pickFolder = async () => {
    try {
      const chosen = await openFolderDialog()
      if (typeof chosen === 'string' && chosen !== '') onPathChange(chosen)
    } catch (error) {
      ErrorStore.getState().appendError(error)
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
      />
      <Button variant="outline" size="icon" className="size-9" aria-label="Choose a folder" onClick={pickFolder}>
        <FolderSearch />
      </Button>
    </div>
  )
}
