import { ArrowLeft } from 'lucide-react'
import { Badge } from '../components/ui/badge'
import { Button } from '../components/ui/button'
import { ExplorerStore } from '../explorer/explorer-store'
import { NotificationsPopover } from './NotificationsPopover'
import { SettingsSheet } from './SettingsSheet'

const countText = (count?: number) => (count ? String(count) : '0')

export function TopBar({ onHomeClick }: { onHomeClick?: () => void }) {
  const currentPath = ExplorerStore((state) => state.currentPath)
  const { numsubdir, numsubfile } = ExplorerStore((state) => state.currentEntryDetail)

  return (
    <header className="flex w-full items-center justify-between bg-stone-800 px-2 py-1">
      <div className="flex min-w-0 items-center gap-2">
        {onHomeClick && (
          <Button variant="outline" size="icon" className="size-7" aria-label="Back to home" onClick={onHomeClick}>
            <ArrowLeft className="size-4" />
          </Button>
        )}
        <Badge variant="outline" className="h-5 rounded-full font-mono tabular-nums text-yellow-500">
          Subdir: {countText(numsubdir)} Subfiles: {countText(numsubfile)}
        </Badge>
        <Badge variant="outline" className="h-5 min-w-0 rounded-full font-mono">
          <span className="truncate">{currentPath}</span>
        </Badge>
      </div>
      <div className="flex items-center gap-2">
        <NotificationsPopover />
        <SettingsSheet />
      </div>
    </header>
  )
}
