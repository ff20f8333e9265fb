// The Fleet view's figures: a host's row from its roots, the "full in" text, a root's history as
// chart points, the snapshot to compare with by default, and the rows of the folder tree.

import type { FleetFolder, FleetHistory, FleetHost } from '../bridge/wire'
import type { HistoryPoint } from '../model/entry'

/** One row of the hosts table. */
export interface HostRow {
  host: FleetHost
  /** ISO time of the newest snapshot of any root; null for a host without one. */
  lastTime: string | null
  /** The roots' sizes summed. */
  used: number
  /** The free space of the root's disk that fills first (or of the least free one); null: no disk reported it. */
  free: number | null
  /** The roots' growth summed; null while no root has enough snapshots for a pace. */
  growthPerWeek: number | null
  /** The soonest of the roots' disks to fill; null: none is filling. */
  fullInDays: number | null
}

export function hostRow(host: FleetHost): HostRow {
  let lastTime: string | null = null
  let used = 0
  let growth: number | null = null
  let fullIn: number | null = null
  let free: number | null = null
  let freeOfFirstFull: number | null = null
  for (const root of host.roots) {
    if (lastTime === null || root.last_time > lastTime) lastTime = root.last_time
    used += root.size
    if (root.growth_per_week !== null) growth = (growth ?? 0) + root.growth_per_week
    if (root.disk_free !== null && (free === null || root.disk_free < free)) free = root.disk_free
    if (root.full_in_days !== null && (fullIn === null || root.full_in_days < fullIn)) {
      fullIn = root.full_in_days
      freeOfFirstFull = root.disk_free
    }
  }
  return { host, lastTime, used, free: freeOfFirstFull ?? free, growthPerWeek: growth, fullInDays: fullIn }
}

/** "Full in": "—" when not filling, "under a day", "1 day", "12 days", "over 2 years". */
export function fullInText(days: number | null): string {
  if (days === null || !Number.isFinite(days) || days < 0) return '\u2014'
  if (days < 1) return 'under a day'
  if (days > 730) return 'over 2 years'
  const whole = Math.round(days)
  return `${whole} ${whole === 1 ? 'day' : 'days'}`
}

/** An ISO time of the store as local "YYYY-MM-DD hh:mm". */
export function localMinute(iso: string): string {
  const t = new Date(iso)
  const two = (n: number) => String(n).padStart(2, '0')
  return `${t.getFullYear()}-${two(t.getMonth() + 1)}-${two(t.getDate())} ${two(t.getHours())}:${two(t.getMinutes())}`
}

/** The chart's points: the snapshots in which the folder existed. */
export function historyPoints(history: FleetHistory): HistoryPoint[] {
  return history.points.flatMap((p) => (p.size === null ? [] : [{ timestamp: Date.parse(p.time), sizeBytes: p.size }]))
}

/**
 * The snapshot a stem is compared with at first: the one stored just before it (the points are
 * oldest first); null for the first snapshot.
 */
export function previousStem(history: FleetHistory, stem: string): string | null {
  const at = history.points.findIndex((p) => p.snapshot === stem)
  return at > 0 ? history.points[at - 1].snapshot : null
}

/** A row of the folder tree as drawn. */
export interface TreeRow {
  folder: FleetFolder
  depth: number
  expanded: boolean
  /** Expanded but its children not here yet. */
  loading: boolean
}

/**
 * The rows on screen: `top` (the root's children), and below each expanded folder its children
 * once they are loaded. A folder with no subfolders (in either snapshot) cannot be expanded.
 */
export function treeRows(top: FleetFolder[], loaded: ReadonlyMap<string, FleetFolder[]>, expanded: ReadonlySet<string>): TreeRow[] {
  const rows: TreeRow[] = []
  const walk = (folders: FleetFolder[], depth: number) => {
    for (const folder of folders) {
      const open = expanded.has(folder.path)
      const children = loaded.get(folder.path)
      rows.push({ folder, depth, expanded: open, loading: open && !children })
      if (open && children) walk(children, depth + 1)
    }
  }
  walk(top, 0)
  return rows
}

/** Whether a folder may hold subfolders in either snapshot, so that it can be expanded. */
export function canExpand(folder: FleetFolder): boolean {
  // The counts are the shown snapshot's (a deleted folder's are from before): a folder that grew
  // or shrank may have had subfolders before that are gone now, and its listing shows them deleted.
  return folder.folders > 0 || folder.kind === 'grown' || folder.kind === 'shrunk'
}

/** The size change a compared row shows: now minus before, a missing side counting 0. */
export function folderChange(folder: FleetFolder): number {
  return (folder.size ?? 0) - (folder.prev_size ?? 0)
}
