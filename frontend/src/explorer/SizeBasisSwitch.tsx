// The switch between the files' lengths and the bytes they take on disk, saying which is shown.

import { Label } from '../components/ui/label'
import { Switch } from '../components/ui/switch'
import { SizeBasisStore } from '../stores/size-basis-store'
import { switchSizeBasis } from '../stores/switch-size-basis'

/** "Disk usage" or "Apparent size", and why apparent sizes are shown when disk usage was asked for. */
export function SizeBasisSwitch() {
  const wanted = SizeBasisStore((state) => state.wanted)
  const shown = SizeBasisStore((state) => state.shown)
  const fallback = wanted === 'disk' && shown === 'apparent'
  return (
    <div
      className="flex shrink-0 items-center gap-2 px-1 pb-1 text-xs"
      title="Apparent size: the files' lengths. Disk usage: the space they take on the disk, as du counts it. Units of 1024 bytes (1 KB = 1024 B)."
    >
      <Switch
        id="size-basis"
        aria-label="Show disk usage"
        checked={wanted === 'disk'}
        onCheckedChange={(checked) => void switchSizeBasis(checked ? 'disk' : 'apparent')}
      />
      <Label htmlFor="size-basis" className="text-xs" data-testid="size-basis">
        {shown === 'disk' ? 'Disk usage' : 'Apparent size'}
      </Label>
      {fallback && (
        <span className="text-xs text-muted-foreground" data-testid="size-basis-note">
          (the snapshot compared or opened was saved without disk usage)
        </span>
      )}
    </div>
  )
}
