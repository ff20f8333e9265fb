// How fast the selected entry grows across the snapshots, and for a disk when it fills, with the
// fitted line drawn through its sizes.

import { TrendingUp } from 'lucide-react'
import type { PathForecast } from '../bridge/wire'
import { growthLine } from '../model/growth-line'
import { diskFillText, diskFreeText, growthSummary } from '../model/growth-text'
import { ExplorerStore } from '../stores/explorer-store'
import { usePathForecast } from '../stores/forecast-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'

const WIDTH = 120
const HEIGHT = 32
const PAD = 4

/** The sizes as dots, the fitted line dashed, and for a disk the full level with where the line meets it. */
function GrowthSparkline({ forecast }: { forecast: PathForecast }) {
  const line = growthLine(forecast)
  const points = forecast.points
  if (points.length < 2) return null
  const times = [...points.map((point) => point.time), ...(line?.full ? [line.full.time] : [])]
  const sizes = [...points.map((point) => point.size), ...(line ? [line.from.size, line.to.size] : []), ...(line?.full ? [line.full.size] : [])]
  const [t0, t1] = [Math.min(...times), Math.max(...times)]
  const [s0, s1] = [Math.min(...sizes), Math.max(...sizes)]
  const x = (time: number) => PAD + ((time - t0) / Math.max(t1 - t0, 1)) * (WIDTH - 2 * PAD)
  const y = (size: number) => HEIGHT - PAD - ((size - s0) / Math.max(s1 - s0, 1)) * (HEIGHT - 2 * PAD)
  const end = line?.full ?? line?.to
  return (
    <svg
      role="img"
      aria-label={line?.full ? 'Sizes with the fitted line up to full' : 'Sizes with the fitted line'}
      viewBox={`0 0 ${WIDTH} ${HEIGHT}`}
      className="h-8 w-28 shrink-0"
      preserveAspectRatio="none"
    >
      {line?.full && (
        <line x1={PAD} x2={WIDTH - PAD} y1={y(line.full.size)} y2={y(line.full.size)} className="stroke-destructive" strokeWidth={1} strokeDasharray="2 3" />
      )}
      {line && end && (
        <line x1={x(line.from.time)} y1={y(line.from.size)} x2={x(end.time)} y2={y(end.size)} className="stroke-primary" strokeWidth={1.5} strokeDasharray="5 3" />
      )}
      {points.map((point) => (
        <circle key={point.name} cx={x(point.time)} cy={y(point.size)} r={2} className={point.used ? 'fill-foreground' : 'fill-muted-foreground'} />
      ))}
      {line?.full && <circle cx={x(line.full.time)} cy={y(line.full.size)} r={3} className="fill-destructive" />}
    </svg>
  )
}

/** The growth line of the details: a trend with its range, or how many snapshots it still needs. */
export function GrowthForecast() {
  const path = ExplorerStore((state) => state.selectedEntry.path)
  const root = ExplorerStore((state) => state.root.path)
  const deleted = ExplorerStore((state) => state.selectedEntry.diff?.deleted_flag === true)
  // A new snapshot is one more point.
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  const forecast = usePathForecast(deleted ? null : path, snapshots)
  if (!forecast) return null
  const summary = growthSummary(forecast)
  const fill = diskFillText(forecast)
  return (
    // One short block: the history below keeps its room in a small window.
    <section aria-label="Growth" className="flex items-center gap-2 rounded-md border px-2 py-1 text-xs">
      <TrendingUp aria-hidden className="size-4 shrink-0 text-muted-foreground" />
      <div className="flex min-w-0 flex-1 flex-col">
        <span data-testid="growth-headline" className="font-medium">
          {summary.headline}
        </span>
        {summary.range && (
          <span className="text-muted-foreground">
            {summary.range}
            {summary.note && `, ${summary.note}`}
          </span>
        )}
        {fill && forecast.disk && (
          <span data-testid="disk-fill" className="text-muted-foreground">
            Disk {forecast.disk.mount_path}: {diskFreeText(forecast.disk)}, {fill}
          </span>
        )}
        {forecast.trend === 'needs_more' && (
          <span className="text-muted-foreground">
            A snapshot a day does it for you: the scheduled snapshot (README, "Scheduled snapshots"),{' '}
            <code className="break-all font-mono select-all">
              systemctl --user enable --now "ovelle-snapshot@$(systemd-escape --path {root}).timer"
            </code>
          </span>
        )}
      </div>
      <GrowthSparkline forecast={forecast} />
    </section>
  )
}
