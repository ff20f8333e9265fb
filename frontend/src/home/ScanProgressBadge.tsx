// The running scan's progress: entries so far, rate and elapsed time.

import { LoaderCircle } from 'lucide-react'
import { useEffect, useState } from 'react'
import { listen } from '../bridge/events'
import { Badge } from '../components/ui/badge'
import { formatCount, formatElapsed } from '../model/format'
import { ErrorStore } from '../stores/error-store'
import { ScanStore } from '../stores/scan-store'

/** Draws again every half second while `ticking`, so that the elapsed time moves. */
function useTicks(ticking: boolean) {
  const [, setTick] = useState(0)
  useEffect(() => {
    if (!ticking) return
    const timer = setInterval(() => setTick((tick) => tick + 1), 500)
    return () => clearInterval(timer)
  }, [ticking])
}

// Below this a rate is mostly noise.
const MIN_MS_FOR_RATE = 200

/**
 * The entry count of the last progress event of the running scan, with the rate and the time
 * elapsed while it walks; the count stays, still, while the scan is saved. It keeps its room
 * when empty, so the card never moves.
 */
export function ScanProgressBadge({ busy }: { busy: boolean }) {
  const [progress, setProgress] = useState(0)
  const runningScan = ScanStore((state) => state.runningScan)
  useTicks(runningScan !== null)

  useEffect(
    () =>
      listen<number>(
        'progress',
        (count) => {
          // An event that arrives after its scan ended (a cancel answers at once) is not shown.
          if (ScanStore.getState().runningScan !== null) setProgress(count)
        },
        (error) => ErrorStore.getState().appendError(error, 'Scan progress'),
      ),
    [],
  )

  // A scan that ended here without opening the explorer (cancelled, failed) leaves no count
  // behind: a count beside an idle backend reads as a scan still running.
  const idle = !busy && runningScan === null
  useEffect(() => {
    if (idle) setProgress(0)
  }, [idle])

  const elapsed = runningScan ? Math.max(0, Date.now() - runningScan.startedAt) : 0
  const rate = runningScan && elapsed >= MIN_MS_FOR_RATE && progress > 0 ? progress / (elapsed / 1000) : undefined

  return (
    <div className="flex h-14 items-center justify-center">
      {progress > 0 && (
        <Badge variant="outline" className="gap-2 text-base" data-entries={progress}>
          <LoaderCircle
            role="status"
            aria-label="Loading"
            className={runningScan ? 'size-10 animate-spin text-progress' : 'size-10 text-progress'}
          />
          <span className="flex flex-col items-start leading-tight">
            <span className="tabular-nums">{formatCount(progress)} entries</span>
            {runningScan && (
              <span className="text-xs tabular-nums text-muted-foreground">
                {rate === undefined ? '' : `${formatCount(rate)} entries/s · `}
                {formatElapsed(elapsed)} elapsed
              </span>
            )}
          </span>
        </Badge>
      )}
      {progress <= 0 && runningScan && (
        <span className="text-sm tabular-nums text-muted-foreground">Scanning… {formatElapsed(elapsed)} elapsed</span>
      )}
    </div>
  )
}
