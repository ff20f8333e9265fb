// The Fleet view: the hosts of the fleet store the program was started with; a host's roots, a
// root's size over its stored snapshots, and the folders of one snapshot, compared with another.
// Read-only: nothing here changes the store or a host.

import { useEffect, useMemo, useState } from 'react'
import { fleetHistory, fleetHosts } from '../bridge/commands'
import type { FleetHistory, FleetHost } from '../bridge/wire'
import { Card } from '../components/ui/card'
import { cn } from '../components/ui/class-names'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../components/ui/select'
import { SizeHistory } from '../explorer/HistoryChart'
import { TopBar } from '../frame/TopBar'
import { formatSize } from '../model/format'
import { ErrorStore } from '../stores/error-store'
import { FleetFolderTree } from './FleetFolderTree'
import { FleetHostsTable } from './FleetHostsTable'
import { historyPoints, hostRow, localMinute, previousStem } from './fleet-model'

// Radix's select has no empty value: this one stands for "compare with nothing".
const NO_COMPARISON = '-'

function reportError(error: unknown) {
  ErrorStore.getState().appendError(error, 'Reading the fleet store')
}

function SnapshotPicker({ label, history, value, onChange, allowNone }: {
  label: string
  history: FleetHistory
  value: string
  onChange: (stem: string) => void
  allowNone?: boolean
}) {
  return (
    <label className="flex items-center gap-2 text-xs text-muted-foreground">
      {label}
      <Select value={value} onValueChange={onChange}>
        <SelectTrigger aria-label={label} className="h-8 min-w-[12rem] font-mono text-xs">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {allowNone && <SelectItem value={NO_COMPARISON}>Nothing</SelectItem>}
          {[...history.points].reverse().map((p) => (
            <SelectItem key={p.snapshot} value={p.snapshot} className="font-mono text-xs">
              {localMinute(p.time)} · {p.size === null ? '\u2014' : formatSize(p.size)}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </label>
  )
}

function RootView({ host, root }: { host: FleetHost; root: string }) {
  const [history, setHistory] = useState<FleetHistory | null>(null)
  const [stem, setStem] = useState('')
  const [compareTo, setCompareTo] = useState(NO_COMPARISON)

  useEffect(() => {
    let current = true
    setHistory(null)
    fleetHistory(host.machine_id, root).then((h) => {
      if (!current) return
      const newest = h.points.at(-1)?.snapshot ?? ''
      setHistory(h)
      setStem(newest)
      setCompareTo(previousStem(h, newest) ?? NO_COMPARISON)
    }, reportError)
    return () => {
      current = false
    }
  }, [host.machine_id, root])

  if (!history) return <p role="status" className="text-xs text-muted-foreground">Reading the snapshots…</p>
  const points = historyPoints(history)
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <Card aria-label="Root history" className="h-[220px] w-full shrink-0 gap-0 bg-chart-well p-3 shadow-inner">
        {points.length > 0 && <SizeHistory points={points} />}
      </Card>
      <div className="flex flex-wrap items-center gap-4">
        <SnapshotPicker label="Snapshot" history={history} value={stem} onChange={setStem} />
        <SnapshotPicker label="Compare with" history={history} value={compareTo} onChange={setCompareTo} allowNone />
      </div>
      {stem && (
        <Card className="flex min-h-[240px] flex-1 flex-col gap-0 p-2">
          <div className="grid grid-cols-[1fr_6rem_6rem_10rem] gap-x-2 border-b border-header-line px-1 pb-1 text-xs text-header-text">
            <span>Folder</span>
            <span className="text-right">Size</span>
            <span className="text-right">Folders / files</span>
            <span className="text-right">{compareTo === NO_COMPARISON ? '' : 'Change'}</span>
          </div>
          <FleetFolderTree
            source={{ host: host.machine_id, root, stem, compareTo: compareTo === NO_COMPARISON || compareTo === stem ? null : compareTo }}
          />
        </Card>
      )}
    </div>
  )
}

export function FleetPage({ onHomeClick }: { onHomeClick: () => void }) {
  const [hosts, setHosts] = useState<FleetHost[] | null>(null)
  const [selected, setSelected] = useState<string | null>(null)
  const [root, setRoot] = useState<string | null>(null)

  useEffect(() => {
    fleetHosts().then(setHosts, (error) => {
      setHosts([])
      reportError(error)
    })
  }, [])

  const rows = useMemo(() => (hosts ?? []).map(hostRow), [hosts])
  const host = hosts?.find((h) => h.machine_id === selected) ?? null
  const pickHost = (machineId: string) => {
    setSelected(machineId)
    setRoot(hosts?.find((h) => h.machine_id === machineId)?.roots[0]?.path ?? null)
  }

  return (
    <div className="flex h-screen flex-col bg-page">
      <TopBar onHomeClick={onHomeClick} />
      <main aria-label="Fleet" className="flex min-h-0 flex-1 gap-4 overflow-auto p-4">
        <Card className="h-fit min-w-[520px] flex-1 gap-2 p-3">
          <h2 className="text-sm font-semibold">Fleet</h2>
          {hosts === null ? (
            <p role="status" className="text-xs text-muted-foreground">Reading the fleet store…</p>
          ) : hosts.length === 0 ? (
            <p className="text-xs text-muted-foreground">No host has pushed to this store yet: ovelle push --to URL</p>
          ) : (
            <FleetHostsTable rows={rows} selected={selected} onSelect={pickHost} />
          )}
        </Card>
        {host && (
          <section aria-label={`Host ${host.host_name}`} className="flex min-h-0 min-w-[520px] flex-[1.4] flex-col gap-3">
            <div className="flex flex-wrap items-center gap-2">
              <h2 className="text-sm font-semibold">{host.host_name}</h2>
              {host.roots.map((r) => (
                <button
                  key={r.path}
                  type="button"
                  aria-pressed={r.path === root}
                  className={cn(
                    'rounded-md border px-2 py-0.5 font-mono text-xs hover:bg-row-hover',
                    r.path === root && 'bg-row-selected',
                  )}
                  onClick={() => setRoot(r.path)}
                >
                  {r.path} · {formatSize(r.size)}
                </button>
              ))}
            </div>
            {root && <RootView key={`${host.machine_id}\u0000${root}`} host={host} root={root} />}
          </section>
        )}
      </main>
    </div>
  )
}
