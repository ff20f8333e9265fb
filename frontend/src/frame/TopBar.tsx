// The top bar every page shares: back button, hovered entry's counts and path, the Fleet view's
// entry (when a fleet store is connected), notifications, settings.

import { ArrowLeft, Server } from 'lucide-react'
import { Badge } from '../components/ui/badge'
import { Button } from '../components/ui/button'
import { ExplorerStore } from '../stores/explorer-store'
import { NotificationsPopover } from './NotificationsPopover'
import { SettingsSheet } from '../settings/SettingsSheet'
import { visibleName } from '../model/visible-name'

const countText = (count?: number) => (count ? String(count) : '0')

export function TopBar({ onHomeClick, onFleetClick }: { onHomeClick?: () => void; onFleetClick?: () => void }) {
  const hoveredPath = ExplorerStore((state) => state.hoveredPath)
  const { numsubdir, numsubfiles } = ExplorerStore((state) => state.hoveredCounts)

  return (
    <header className="flex w-full items-center justify-between bg-page px-2 py-1">
      <div className="flex min-w-0 items-center gap-2">
        {onHomeClick && (
          <Button variant="outline" size="icon" className="size-7" aria-label="Back to home" onClick={onHomeClick}>
            <ArrowLeft className="size-4" />
          </Button>
        )}
        <Badge variant="outline" className="h-5 rounded-full font-mono tabular-nums text-counts-text">
          Subdir: {countText(numsubdir)} Subfiles: {countText(numsubfiles)}
        </Badge>
        <Badge variant="outline" className="h-5 min-w-0 rounded-full font-mono">
          <span className="truncate">{visibleName(hoveredPath)}</span>
        </Badge>
      </div>
      <div className="flex items-center gap-2">
        {onFleetClick && (
          <Button variant="outline" size="sm" className="h-7" onClick={onFleetClick}>
            <Server className="size-4" />
            Fleet
          </Button>
        )}
        <NotificationsPopover />
        <SettingsSheet />
      </div>
    </header>
  )
}
