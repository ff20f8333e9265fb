// The size history chart of the selected entry.

import { useId } from 'react'
import { Area, AreaChart, Tooltip, XAxis, YAxis, type TooltipContentProps, type TooltipValueType } from 'recharts'
import { Card } from '../components/ui/card'
import { formatSize } from '../model/format'
import { historyDomain, historyTicks, monthDayLabel, sampleDateLabel } from '../model/history-axis'
import type { HistoryPoint } from '../model/entry'
import { HistoryStore } from '../stores/history-store'
import { SettingsStore } from '../stores/settings-store'

const sizeSeries = { key: 'size', label: 'Size', color: 'hsla(273, 98%, 25%, 1.00)' }

const axisTick = { fontSize: 11, className: 'fill-muted-foreground' }

function Notice({ children }: { children: string }) {
  return <p className="flex min-h-[200px] items-center justify-center text-center text-sm text-muted-foreground">{children}</p>
}

function SampleTooltip({ active, payload }: TooltipContentProps<TooltipValueType, string | number>) {
  const point = payload?.[0]?.payload as HistoryPoint | undefined
  if (!active || !point) return null
  return (
    <div className="rounded-md border bg-popover px-2 py-1 text-xs text-popover-foreground shadow-md">
      <div>{sampleDateLabel(point.timestamp)}</div>
      <div className="font-mono tabular-nums">{formatSize(point.sizeBytes)}</div>
    </div>
  )
}

/** The step chart of a size over time, as the explorer draws it. */
export function SizeHistory({ points }: { points: HistoryPoint[] }) {
  const gradientId = `fill-${sizeSeries.key}-${useId().replace(/:/g, '')}`
  return (
    <AreaChart
      responsive
      data={points}
      margin={{ left: 12, right: 12, top: 4, bottom: 4 }}
      style={{ width: '100%', height: '100%', minHeight: 200 }}
    >
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="5%" stopColor={sizeSeries.color} stopOpacity={0.8} />
          <stop offset="95%" stopColor={sizeSeries.color} stopOpacity={0.1} />
        </linearGradient>
      </defs>
      <XAxis
        dataKey="timestamp"
        type="number"
        scale="time"
        domain={historyDomain(points)}
        ticks={historyTicks(points)}
        interval={0}
        tickFormatter={monthDayLabel}
        tickLine={false}
        axisLine={false}
        tick={axisTick}
      />
      <YAxis width={75} tickMargin={8} tickFormatter={formatSize} tickLine={false} axisLine={false} tick={axisTick} />
      <Tooltip content={SampleTooltip} />
      <Area
        type="stepAfter"
        dataKey="sizeBytes"
        name={sizeSeries.label}
        stroke={sizeSeries.color}
        fill={`url(#${gradientId})`}
        fillOpacity={1}
        // The newest sample holds until the axis ends, where a step has no width: its dot shows it.
        dot={{ r: 3, fill: sizeSeries.color, className: 'stroke-muted-foreground' }}
      />
    </AreaChart>
  )
}

/** The size of the entry clicked last across all saved snapshots, when the history graph is on. */
export function HistoryChart() {
  const showHistory = SettingsStore((state) => state.ShowHistory)
  const history = HistoryStore((state) => state.currentDirEntryHistory)

  return (
    // As tall as the history card leaves room for (it is their size container), within bounds
    // that keep the axis labels readable.
    <Card aria-label="History" className="h-[clamp(200px,100cqh,280px)] w-full shrink-0 items-center justify-center gap-0 bg-chart-well p-4 shadow-inner">
      {!showHistory ? (
        <Notice>History graph disabled.</Notice>
      ) : history.length === 0 ? (
        <Notice>Select a directory or file to view history.</Notice>
      ) : (
        <SizeHistory points={history} />
      )}
    </Card>
  )
}
