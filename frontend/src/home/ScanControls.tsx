// Scan and Cancel, and the progress below them.

import { Button } from '../components/ui/button'
import { CardFooter } from '../components/ui/card'
import { ScanStore } from '../stores/scan-store'
import { cancelRunningScan } from '../stores/start-scan'
import { ScanProgressBadge } from './ScanProgressBadge'

/**
 * "Scan", "Cancel" while a scan runs, and the progress below them. Scan keeps the middle and the
 * progress keeps its room, so nothing moves when a scan starts or ends.
 */
export function ScanControls({ busy, onScan }: { busy: boolean; onScan: () => void }) {
  const scanning = ScanStore((state) => state.runningScan !== null)
  return (
    <CardFooter className="flex-col gap-1">
      <div className="grid w-full grid-cols-[1fr_auto_1fr] items-center gap-3">
        <span />
        <Button variant="outline" disabled={busy} onClick={onScan}>
          Scan
        </Button>
        {scanning ? (
          <Button variant="outline" className="justify-self-start" onClick={() => void cancelRunningScan()}>
            Cancel
          </Button>
        ) : (
          <span />
        )}
      </div>
      <ScanProgressBadge busy={busy} />
    </CardFooter>
  )
}
